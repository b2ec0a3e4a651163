// The frame grabber element: a GstBaseTransform that passes packed BGR through in place.
#include "engine/FrameGrabberElement.h"

#include "engine/ElementState.h"

#include <gst/base/gstbasetransform.h>

namespace {

// GObject allocates this as raw memory and casts between it and its parent, so parent must stay
// the first member. No C++ constructor runs: settings is built in bivora_frame_grabber_init and
// destroyed in Finalize.
struct BivoraFrameGrabber {
    GstBaseTransform parent;
    engine::ElementState<engine::FrameGrabberSettings> settings;
};

struct BivoraFrameGrabberClass {
    GstBaseTransformClass parent_class;
};

// The templates are the contract: packed 24-bit BGR in system memory, any size and rate.
GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGR"));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGR"));

}  // namespace

// Defines bivora_frame_grabber_get_type and the parent class pointer used by Finalize, and
// declares the class_init and init functions that are defined at global scope further down.
G_DEFINE_TYPE(BivoraFrameGrabber, bivora_frame_grabber, GST_TYPE_BASE_TRANSFORM)

GST_DEBUG_CATEGORY_STATIC(bivora_frame_grabber_debug);
#define GST_CAT_DEFAULT bivora_frame_grabber_debug

namespace {

// Returns the settings without locking; the caller takes settings.mutex before touching them.
engine::FrameGrabberSettings& Settings(GstBaseTransform* transform) {
    return reinterpret_cast<BivoraFrameGrabber*>(transform)->settings.Get();
}

// Takes the mutex for the length of the check only, so callers must not hold it already.
bool AdmitsNow(GstBaseTransform* transform) {
    auto& settings = Settings(transform);
    std::lock_guard lock(settings.mutex);
    return engine::AdmitsRgb24Video(settings.accepted);
}

// An accepted type other than RGB24 video admits nothing, so the graph links no video here.
GstCaps* TransformCaps(GstBaseTransform* transform, GstPadDirection, GstCaps* caps, GstCaps* filter) {
    if (!AdmitsNow(transform)) return gst_caps_new_empty();
    // Input and output caps are the same, so the direction does not matter. Intersecting with the
    // filter first keeps the filter's order of preference, and either branch hands the caller a
    // reference of its own.
    return filter ? gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST) : gst_caps_ref(caps);
}

// Asks again whether video is admitted, since the accepted type may have changed after the caps
// were negotiated. Each success makes a new type record instead of editing the old one, so a
// callback still running keeps the record it was given.
gboolean SetCaps(GstBaseTransform* transform, GstCaps* input, GstCaps*) {
    GstVideoInfo info;
    if (!AdmitsNow(transform)) {
        GST_DEBUG_OBJECT(transform, "refusing %" GST_PTR_FORMAT ": the accepted type admits no video", input);
        return FALSE;
    }
    if (!gst_video_info_from_caps(&info, input)) return FALSE;
    GST_DEBUG_OBJECT(transform, "frames of %" GST_PTR_FORMAT, input);
    auto& settings = Settings(transform);
    std::lock_guard lock(settings.mutex);
    settings.info = info;
    settings.type = std::make_shared<const engine::MediaTypeRecord>(engine::TypeOfFrames(info));
    return TRUE;
}

// Position of the frame in stream time: in a plain segment with start 10 s and time 0, a pts of
// 12.5 s gives 2.5. A pts outside the segment has no stream time and is used as it stands; a
// buffer without a pts counts as 0.
double StartSeconds(GstBaseTransform* transform, GstBuffer* buffer) {
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return 0.0;
    const guint64 streamTime = gst_segment_to_stream_time(&transform->segment, GST_FORMAT_TIME, pts);
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? double(streamTime) / GST_SECOND : double(pts) / GST_SECOND;
}

// Copies what it needs under the mutex, then maps the frame and calls the receiver with the mutex
// released, so a slow receiver does not block the main thread's access to the settings. The shared
// pointers keep callback and type alive even if they are replaced meanwhile.
GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
    auto& settings = Settings(transform);
    std::shared_ptr<const engine::FrameCallback> callback;
    std::shared_ptr<const engine::MediaTypeRecord> type;
    GstVideoInfo info;
    {
        std::lock_guard lock(settings.mutex);
        // In one-shot mode the first buffer sets oneShotDone and passes; the second ends the
        // stream here. The first counts even when no callback is set.
        if (settings.oneShot && settings.oneShotDone) return GST_FLOW_EOS;
        settings.oneShotDone = settings.oneShot;
        // Keeps a reference, not a copy of the pixels; the previously retained buffer is let go.
        if (settings.retainLatest) settings.retained.reset(gst_buffer_ref(buffer));
        if (!settings.type) return GST_FLOW_OK;
        callback = settings.callback;
        type = settings.type;
        info = settings.info;
    }
    if (!callback) return GST_FLOW_OK;
    engine::MappedVideoFrame frame(info, buffer);
    if (!frame.IsMapped()) return GST_FLOW_OK;
    // An exception must not unwind into GStreamer's C code. The pointer lent to the receiver is
    // valid only during the call, as the frame is unmapped on return.
    try {
        (*callback)(StartSeconds(transform, buffer), frame.Plane(0), static_cast<long>(frame.Frame().map[0].size),
                    *type);
    } catch (...) {
        // A failing receiver costs that frame only; the video path goes on.
    }
    return GST_FLOW_OK;
}

// Lets go of the retained buffer and rearms one-shot mode. With type empty, no frame reaches the
// callback until SetCaps has run again.
gboolean Stop(GstBaseTransform* transform) {
    auto& settings = Settings(transform);
    std::lock_guard lock(settings.mutex);
    settings.retained.reset();
    settings.type.reset();
    settings.oneShotDone = false;
    return TRUE;
}

void Finalize(GObject* object) {
    reinterpret_cast<BivoraFrameGrabber*>(object)->settings.Destroy();
    G_OBJECT_CLASS(bivora_frame_grabber_parent_class)->finalize(object);
}

}  // namespace

static void bivora_frame_grabber_class_init(BivoraFrameGrabberClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_frame_grabber_debug, "bivoraframegrabber", 0, "the frame tap's filter");
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "Frame grabber", "Filter/Video",
                                          "Passes packed BGR video on unchanged and lends each frame to a callback",
                                          "BivoraMediaPlayer");
    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->passthrough_on_same_caps = TRUE;
    // In passthrough the base class can skip transform_ip; this keeps it called for each buffer.
    // Such buffers may be shared, so TransformInPlace only reads them.
    transform->transform_ip_on_passthrough = TRUE;
    transform->transform_caps = TransformCaps;
    transform->set_caps = SetCaps;
    transform->transform_ip = TransformInPlace;
    transform->stop = Stop;
}

static void bivora_frame_grabber_init(BivoraFrameGrabber* self) {
    self->settings.Construct();
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

namespace engine {

void RegisterFrameGrabberElement() {
    // A function-local static is initialised once, even with several threads calling. Rank none
    // keeps autoplugging from choosing the element, so it is made only by name.
    static const bool registered =
        gst_element_register(nullptr, FrameGrabber::kFactoryName, GST_RANK_NONE, bivora_frame_grabber_get_type());
    (void)registered;
}

bool IsFrameGrabberElement(GstElement* element) {
    return element && G_TYPE_CHECK_INSTANCE_TYPE(element, bivora_frame_grabber_get_type());
}

// The cast is unchecked, and the reference lives no longer than the element.
FrameGrabberSettings& SettingsOf(GstElement* element) {
    return reinterpret_cast<BivoraFrameGrabber*>(element)->settings.Get();
}

}  // namespace engine
