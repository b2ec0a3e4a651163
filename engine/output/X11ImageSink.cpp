// ximagesink with a foreign window keeps two shared images of the window's size (the one on screen for redraws,
// one being written), 8 MB each at 1080p; here the scaler's output lands in the one image, so one is enough.
#include "engine/output/X11ImageSink.h"

#include <gst/video/gstvideosink.h>
#include <gst/video/videooverlay.h>

#include "engine/GstPtr.h"
#include "engine/PadProbe.h"
#include "engine/elements/ElementState.h"
#include "engine/output/X11Output.h"
#include "pixels/BgrWidenScale.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace {

struct SinkState {
    // The streaming thread draws and shows, the window's thread resizes and exposes: one lock over all of it.
    std::mutex lock;
    std::unique_ptr<engine::X11Output> output;  // opened with the sink
    GstVideoInfo info{};                        // the frames' format, from the caps
    bool hasInfo = false;
    int wantedWidth = 0;
    int wantedHeight = 0;
    unsigned threads = 1;
    std::unique_ptr<pixels::BgrWidenScale> scaler;  // made at the first frame, for the threads then set
    // The last frame that reached the pad, counted, and which of them the image holds at what size.
    engine::BufferPtr latest;
    GstVideoInfo latestInfo{};
    std::uint64_t received = 0;
    std::uint64_t drawn = 0;
    std::uint64_t shown = 0;  // the one last put on screen; 0 until a frame was shown at its time
    int drawnWidth = 0;
    int drawnHeight = 0;
};

struct BivoraX11ImageSink {
    GstVideoSink parent;
    engine::ElementState<SinkState> state;
};

struct BivoraX11ImageSinkClass {
    GstVideoSinkClass parent_class;
};

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("video/x-raw, format=(string)BGR, width=(int)[1, 32767], "
                                            "height=(int)[1, 32767], framerate=(fraction)[0, MAX]"));

void OverlayInit(GstVideoOverlayInterface* iface);

}  // namespace

G_DEFINE_TYPE_WITH_CODE(BivoraX11ImageSink, bivora_x11_image_sink, GST_TYPE_VIDEO_SINK,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_VIDEO_OVERLAY, OverlayInit))

GST_DEBUG_CATEGORY_STATIC(bivora_x11_image_sink_debug);
#define GST_CAT_DEFAULT bivora_x11_image_sink_debug

namespace {

bool IsOurs(GstElement* element) {
    return element && G_TYPE_CHECK_INSTANCE_TYPE(element, bivora_x11_image_sink_get_type());
}

SinkState& State(gpointer object) {
    return reinterpret_cast<BivoraX11ImageSink*>(object)->state.Get();
}

// Draws the latest frame into the image at the wanted size (the frame's own when none); needs the lock.
bool DrawLatest(GstElement* sink, SinkState& state) {
    if (!state.output || !state.latest) return false;
    const GstVideoInfo& info = state.latestInfo;
    const int width = state.wantedWidth > 0 && state.wantedHeight > 0 ? state.wantedWidth : info.width;
    const int height = state.wantedWidth > 0 && state.wantedHeight > 0 ? state.wantedHeight : info.height;
    if (state.drawn == state.received && state.drawnWidth == width && state.drawnHeight == height) return true;
    engine::X11Image* image = state.output->ImageOfSize(width, height);
    if (!image) return false;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, const_cast<GstVideoInfo*>(&info), state.latest.get(), GST_MAP_READ)) return false;
    if (!state.scaler) state.scaler = std::make_unique<pixels::BgrWidenScale>(state.threads);
    state.scaler->Run({static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                       GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), info.width, info.height},
                      {image->Pixels(), image->Stride(), width, height});
    gst_video_frame_unmap(&frame);
    GST_LOG_OBJECT(sink, "drew %dx%d at %dx%d", info.width, info.height, width, height);
    state.drawn = state.received;
    state.drawnWidth = width;
    state.drawnHeight = height;
    return true;
}

// Each frame becomes the latest before the sink's own steps see it, so that the stream's last frame can be drawn
// again even when it came too late to be shown.
GstPadProbeReturn FrameArrived(GstPad*, GstPadProbeInfo* info, gpointer sink) {
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    if (!state.hasInfo) return GST_PAD_PROBE_OK;
    state.latest.reset(gst_buffer_ref(GST_PAD_PROBE_INFO_BUFFER(info)));
    state.latestInfo = state.info;
    ++state.received;
    return GST_PAD_PROBE_OK;
}

gboolean SetInfo(GstVideoSink* sink, GstCaps*, const GstVideoInfo* info) {
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    state.info = *info;
    state.hasInfo = true;
    return TRUE;
}

// Before the frame's time: the scaling is done while the sink waits, as it was when a filter did it.
GstFlowReturn Prepare(GstBaseSink* sink, GstBuffer*) {
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    DrawLatest(GST_ELEMENT(sink), state);
    return GST_FLOW_OK;
}

GstFlowReturn ShowFrame(GstVideoSink* sink, GstBuffer*) {
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    // A frame drawn before its time was drawn at the size wanted then; the window may have changed since.
    if (DrawLatest(GST_ELEMENT(sink), state) && state.output->Show()) state.shown = state.drawn;
    return GST_FLOW_OK;
}

// Draws the picture on screen again, for a new size or a window uncovered. Before the first frame was shown at
// its time nothing is: a prerolled frame waits for its moment (the start, with the sound). Playing, the image may
// already hold the next frame, drawn before its time: it comes up less than a frame early.
void ShowAgain(GstElement* sink, SinkState& state) {
    if (!state.output || !state.shown) return;
    if (DrawLatest(sink, state) && state.output->Show()) state.shown = state.drawn;
}

void SetWindowHandle(GstVideoOverlay* overlay, guintptr handle) {
    auto& state = State(overlay);
    std::lock_guard hold(state.lock);
    if (state.output && !state.output->SetWindow(xcb_window_t(handle)) && handle)
        GST_WARNING_OBJECT(overlay, "window 0x%" G_GINTPTR_MODIFIER "x does not take BGRx pixels", handle);
}

void Expose(GstVideoOverlay* overlay) {
    auto& state = State(overlay);
    std::lock_guard hold(state.lock);
    ShowAgain(GST_ELEMENT(overlay), state);
}

void HandleEvents(GstVideoOverlay*, gboolean) {
    // The surface's window takes the input; this sink never listens to it.
}

void OverlayInit(GstVideoOverlayInterface* iface) {
    iface->set_window_handle = SetWindowHandle;
    iface->expose = Expose;
    iface->handle_events = HandleEvents;
}

void Finalize(GObject* object) {
    reinterpret_cast<BivoraX11ImageSink*>(object)->state.Destroy();
    G_OBJECT_CLASS(bivora_x11_image_sink_parent_class)->finalize(object);
}

}  // namespace

static void bivora_x11_image_sink_class_init(BivoraX11ImageSinkClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_x11_image_sink_debug, "bivorax11sink", 0, "the main window's X11 output");
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_set_static_metadata(element, "X11 BGR output", "Sink/Video",
                                          "Scales packed BGR into one shared image and puts it in a window",
                                          "BivoraMediaPlayer");
    GST_BASE_SINK_CLASS(klass)->prepare = Prepare;
    GST_VIDEO_SINK_CLASS(klass)->set_info = SetInfo;
    GST_VIDEO_SINK_CLASS(klass)->show_frame = ShowFrame;
}

static void bivora_x11_image_sink_init(BivoraX11ImageSink* self) {
    self->state.Construct();
    self->state.Get().output = engine::X11Output::Open();
    engine::InstallForPadLifetime(GST_BASE_SINK_PAD(self), GST_PAD_PROBE_TYPE_BUFFER, FrameArrived, self);
}

namespace engine {

void RegisterX11ImageSink() {
    static const bool registered =
        gst_element_register(nullptr, kX11ImageSinkFactory, GST_RANK_NONE, bivora_x11_image_sink_get_type());
    (void)registered;
}

bool X11ImageSinkCanDraw(GstElement* sink) {
    if (!IsOurs(sink)) return false;
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    return state.output != nullptr;
}

void SetX11ImageSinkThreads(GstElement* sink, unsigned threads) {
    if (!IsOurs(sink)) return;
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    state.threads = threads < 1 ? 1 : threads;
    state.scaler.reset();
}

void SetX11ImageSinkOutputSize(GstElement* sink, int width, int height) {
    if (!IsOurs(sink)) return;
    auto& state = State(sink);
    std::lock_guard hold(state.lock);
    state.wantedWidth = width;
    state.wantedHeight = height;
    ShowAgain(sink, state);
}

}  // namespace engine
