// Owning smart pointers for GStreamer and GLib objects, so that no path can leak a reference.
#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>

namespace engine {

struct GstObjectUnref {
    void operator()(gpointer object) const {
        if (object) gst_object_unref(object);
    }
};
struct GstCapsUnref {
    void operator()(GstCaps* caps) const {
        if (caps) gst_caps_unref(caps);
    }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const {
        if (message) gst_message_unref(message);
    }
};
struct GstBufferUnref {
    void operator()(GstBuffer* buffer) const {
        if (buffer) gst_buffer_unref(buffer);
    }
};
struct GstSampleUnref {
    void operator()(GstSample* sample) const {
        if (sample) gst_sample_unref(sample);
    }
};
struct GstEventUnref {
    void operator()(GstEvent* event) const {
        if (event) gst_event_unref(event);
    }
};
struct GstStructureFree {
    void operator()(GstStructure* structure) const {
        if (structure) gst_structure_free(structure);
    }
};
struct GErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GstClockIdUnref {
    void operator()(GstClockID id) const {
        if (id) gst_clock_id_unref(id);
    }
};

template <typename T>
using GstObjectPtr = std::unique_ptr<T, GstObjectUnref>;
using ElementPtr = GstObjectPtr<GstElement>;
using PadPtr = GstObjectPtr<GstPad>;
using BusPtr = GstObjectPtr<GstBus>;
using ClockPtr = GstObjectPtr<GstClock>;
using CapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using MessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using BufferPtr = std::unique_ptr<GstBuffer, GstBufferUnref>;
using SamplePtr = std::unique_ptr<GstSample, GstSampleUnref>;
using EventPtr = std::unique_ptr<GstEvent, GstEventUnref>;
using StructurePtr = std::unique_ptr<GstStructure, GstStructureFree>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using ClockIdPtr = std::unique_ptr<void, GstClockIdUnref>;  // a GstClockID

// Takes ownership of a newly made (floating) object. A full reference someone handed over goes
// straight into a GstObjectPtr instead: sinking it would add a reference.
template <typename T>
GstObjectPtr<T> AdoptObject(T* object) {
    if (object) gst_object_ref_sink(object);
    return GstObjectPtr<T>(object);
}

// Adds a reference of our own to an object someone else owns.
template <typename T>
GstObjectPtr<T> ShareObject(T* object) {
    if (object) gst_object_ref(object);
    return GstObjectPtr<T>(object);
}

// A video frame mapped for reading for as long as this object lives.
class MappedVideoFrame {
public:
    MappedVideoFrame(const GstVideoInfo& info, GstBuffer* buffer, GstMapFlags flags = GST_MAP_READ) {
        mapped_ = gst_video_frame_map(&frame_, &info, buffer, flags);
    }
    ~MappedVideoFrame() {
        if (mapped_) gst_video_frame_unmap(&frame_);
    }
    MappedVideoFrame(const MappedVideoFrame&) = delete;
    MappedVideoFrame& operator=(const MappedVideoFrame&) = delete;

    bool IsMapped() const { return mapped_; }
    const GstVideoFrame& Frame() const { return frame_; }
    const guint8* Plane(int index = 0) const {
        return static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, index));
    }
    int Stride(int index = 0) const { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, index); }

private:
    GstVideoFrame frame_{};
    bool mapped_ = false;
};

}  // namespace engine
