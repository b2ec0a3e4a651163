// The frame grabber element: a GstBaseTransform that passes packed BGR through in place.
#include "engine/elements/FrameGrabberElement.h"

#include "engine/elements/ElementState.h"

#include <gst/base/gstbasetransform.h>

namespace {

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

G_DEFINE_TYPE(BivoraFrameGrabber, bivora_frame_grabber, GST_TYPE_BASE_TRANSFORM)

GST_DEBUG_CATEGORY_STATIC(bivora_frame_grabber_debug);
#define GST_CAT_DEFAULT bivora_frame_grabber_debug

namespace {

engine::FrameGrabberSettings& Settings(GstBaseTransform* transform) {
    return reinterpret_cast<BivoraFrameGrabber*>(transform)->settings.Get();
}

bool AdmitsNow(GstBaseTransform* transform) {
    auto& settings = Settings(transform);
    std::lock_guard lock(settings.mutex);
    return engine::AdmitsRgb24Video(settings.accepted);
}

// An accepted type other than RGB24 video admits nothing, so the graph links no video here.
GstCaps* TransformCaps(GstBaseTransform* transform, GstPadDirection, GstCaps* caps, GstCaps* filter) {
    if (!AdmitsNow(transform)) return gst_caps_new_empty();
    return filter ? gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST) : gst_caps_ref(caps);
}

gboolean SetCaps(GstBaseTransform* transform, GstCaps* input, GstCaps*) {
    GstVideoInfo info;
    if (!AdmitsNow(transform)) {
        GST_DEBUG_OBJECT(transform, "refusing %" GST_PTR_FORMAT ": the accepted type admits no video",
                         static_cast<gpointer>(input));
        return FALSE;
    }
    if (!gst_video_info_from_caps(&info, input)) return FALSE;
    GST_DEBUG_OBJECT(transform, "frames of %" GST_PTR_FORMAT, static_cast<gpointer>(input));
    auto& settings = Settings(transform);
    std::lock_guard lock(settings.mutex);
    settings.info = info;
    settings.type = std::make_shared<const engine::MediaTypeRecord>(engine::TypeOfFrames(info));
    return TRUE;
}

double StartSeconds(GstBaseTransform* transform, GstBuffer* buffer) {
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return 0.0;
    const guint64 streamTime = gst_segment_to_stream_time(&transform->segment, GST_FORMAT_TIME, pts);
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? double(streamTime) / GST_SECOND : double(pts) / GST_SECOND;
}

// The main window's own steps after the tap (its scaling, the X server's copy) take about this long at most:
// a frame is lent this much before its time, so the mirror shows it with the main window, not a frame ahead.
constexpr GstClockTimeDiff kLendAhead = 10 * GST_MSECOND;

void Lend(GstBaseTransform* transform, GstBuffer* buffer) {
    auto& settings = Settings(transform);
    std::shared_ptr<const engine::FrameCallback> callback;
    std::shared_ptr<const engine::MediaTypeRecord> type;
    GstVideoInfo info;
    {
        std::lock_guard lock(settings.mutex);
        if (!settings.type) return;
        callback = settings.callback;
        type = settings.type;
        info = settings.info;
    }
    if (!callback) return;
    engine::MappedVideoFrame frame(info, buffer);
    if (!frame.IsMapped()) return;
    std::lock_guard order(settings.lending);
    try {
        (*callback)(StartSeconds(transform, buffer), frame.Plane(0), static_cast<long>(frame.Frame().map[0].size),
                    *type);
    } catch (...) {
        // A failing receiver costs that frame only; the video path goes on.
    }
}

GstElement* TopLevel(GstElement* element) {
    GstElement* top = element;
    while (GST_OBJECT_PARENT(top) && GST_IS_ELEMENT(GST_OBJECT_PARENT(top))) top = GST_ELEMENT(GST_OBJECT_PARENT(top));
    return top;
}

bool GraphGoesToPlay(GstBaseTransform* transform) {
    GstElement* top = TopLevel(GST_ELEMENT(transform));
    GST_OBJECT_LOCK(top);
    const bool playing = GST_STATE_TARGET(top) == GST_STATE_PLAYING;
    GST_OBJECT_UNLOCK(top);
    return playing;
}

// When the frame is shown: its running time, plus the graph's latency (the sinks add it too), on the clock.
// Only in a graph, where a renderer shows it; a tap on its own lends each frame as it comes.
GstClockTime ShownAt(GstBaseTransform* transform, GstBuffer* buffer) {
    GstElement* top = TopLevel(GST_ELEMENT(transform));
    if (!GST_IS_PIPELINE(top)) return GST_CLOCK_TIME_NONE;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return GST_CLOCK_TIME_NONE;
    const GstClockTime running = gst_segment_to_running_time(&transform->segment, GST_FORMAT_TIME, pts);
    if (!GST_CLOCK_TIME_IS_VALID(running)) return GST_CLOCK_TIME_NONE;
    const GstClockTime latency = gst_pipeline_get_latency(GST_PIPELINE(top));
    return gst_element_get_base_time(GST_ELEMENT(transform)) + running +
           (GST_CLOCK_TIME_IS_VALID(latency) ? latency : 0);
}

GstClockTime LendingTime(GstClockTime shown) {
    return shown > GstClockTime(kLendAhead) ? shown - kLendAhead : 0;
}

// Waits, while playing, for the frame's time less the lead; a pause or a flush ends the wait at once.
void WaitForItsTime(GstBaseTransform* transform, GstBuffer* buffer) {
    engine::ClockPtr clock(gst_element_get_clock(GST_ELEMENT(transform)));
    const GstClockTime shown = ShownAt(transform, buffer);
    if (!clock || !GST_CLOCK_TIME_IS_VALID(shown)) return;
    auto& settings = Settings(transform);
    engine::ClockIdPtr id(gst_clock_new_single_shot_id(clock.get(), LendingTime(shown)));
    {
        std::lock_guard lock(settings.mutex);
        if (!settings.playing || settings.flushing) return;
        settings.waiting = id.get();
    }
    gst_clock_id_wait(id.get(), nullptr);
    std::lock_guard lock(settings.mutex);
    settings.waiting = nullptr;
}

void CallOffPendingDue(engine::FrameGrabberSettings& settings) {
    if (settings.pendingDue) gst_clock_id_unschedule(settings.pendingDue.get());
    settings.pendingDue.reset();
}

void StopWaiting(engine::FrameGrabberSettings& settings) {
    if (settings.waiting) gst_clock_id_unschedule(settings.waiting);
    CallOffPendingDue(settings);
}

// The first frame of a start, taken to be lent now: its lending at its time is called off.
engine::BufferPtr TakePending(engine::FrameGrabberSettings& settings) {
    CallOffPendingDue(settings);
    return std::move(settings.pending);
}

GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
    auto& settings = Settings(transform);
    engine::BufferPtr first;
    bool playing = false;
    {
        std::lock_guard lock(settings.mutex);
        if (settings.oneShot && settings.oneShotDone) return GST_FLOW_EOS;
        settings.oneShotDone = settings.oneShot;
        if (settings.retainLatest) settings.retained.reset(gst_buffer_ref(buffer));
        if (!settings.type || !settings.callback) return GST_FLOW_OK;
        playing = settings.playing;
        first = TakePending(settings);
    }
    // The first frame of a start reaches the tap while the sinks preroll, before the clock runs: lent at
    // once, the mirror would show it ahead of the main window and of its sound by the whole start. It is
    // lent at its time once the graph plays, from the clock's thread, or by the next frame if that comes first.
    if (!playing && GraphGoesToPlay(transform)) {
        // The sinks go to play before the tap does: a frame that comes in between follows one they show now.
        if (first) Lend(transform, first.get());
        std::lock_guard lock(settings.mutex);
        settings.pending.reset(gst_buffer_ref(buffer));
        return GST_FLOW_OK;
    }
    if (first) Lend(transform, first.get());
    if (playing) WaitForItsTime(transform, buffer);
    Lend(transform, buffer);
    return GST_FLOW_OK;
}

void LendPending(GstBaseTransform* transform) {
    engine::BufferPtr first;
    {
        auto& settings = Settings(transform);
        std::lock_guard lock(settings.mutex);
        first = TakePending(settings);
    }
    if (first) Lend(transform, first.get());
}

gboolean SinkEvent(GstBaseTransform* transform, GstEvent* event) {
    auto& settings = Settings(transform);
    switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_FLUSH_START: {
            std::lock_guard lock(settings.mutex);
            settings.flushing = true;
            settings.pending.reset();
            StopWaiting(settings);
            break;
        }
        case GST_EVENT_FLUSH_STOP: {
            std::lock_guard lock(settings.mutex);
            settings.flushing = false;
            break;
        }
        case GST_EVENT_EOS:
            // A one-frame stream has no next frame to bring its first one out.
            LendPending(transform);
            break;
        default:
            break;
    }
    return GST_BASE_TRANSFORM_CLASS(bivora_frame_grabber_parent_class)->sink_event(transform, event);
}

gboolean OnPendingDue(GstClock*, GstClockTime, GstClockID, gpointer data) {
    LendPending(GST_BASE_TRANSFORM(data));
    return TRUE;
}

// Called with the settings' mutex held, as the graph starts to play.
void LendPendingAtItsTime(GstBaseTransform* transform, engine::FrameGrabberSettings& settings) {
    if (!settings.pending) return;
    engine::ClockPtr clock(gst_element_get_clock(GST_ELEMENT(transform)));
    const GstClockTime shown = ShownAt(transform, settings.pending.get());
    if (!clock || !GST_CLOCK_TIME_IS_VALID(shown)) return;
    settings.pendingDue.reset(gst_clock_new_single_shot_id(clock.get(), LendingTime(shown)));
    gst_clock_id_wait_async(settings.pendingDue.get(), &OnPendingDue, gst_object_ref(transform), gst_object_unref);
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
    auto* transform = GST_BASE_TRANSFORM(element);
    auto& settings = Settings(transform);
    if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED) {
        std::lock_guard lock(settings.mutex);
        settings.playing = false;
        StopWaiting(settings);
    }
    // Paused before the next frame came: the frame the paused main window shows is the one held.
    if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED) LendPending(transform);
    const GstStateChangeReturn answer =
        GST_ELEMENT_CLASS(bivora_frame_grabber_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING) {
        std::lock_guard lock(settings.mutex);
        settings.playing = true;
        LendPendingAtItsTime(transform, settings);
    }
    return answer;
}

gboolean Stop(GstBaseTransform* transform) {
    auto& settings = Settings(transform);
    std::lock_guard lock(settings.mutex);
    StopWaiting(settings);
    settings.retained.reset();
    settings.pending.reset();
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
    element->change_state = ChangeState;
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "Frame grabber", "Filter/Video",
                                          "Passes packed BGR video on unchanged and lends each frame to a callback",
                                          "BivoraMediaPlayer");
    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->passthrough_on_same_caps = TRUE;
    transform->transform_ip_on_passthrough = TRUE;
    transform->transform_caps = TransformCaps;
    transform->set_caps = SetCaps;
    transform->transform_ip = TransformInPlace;
    transform->sink_event = SinkEvent;
    transform->stop = Stop;
}

static void bivora_frame_grabber_init(BivoraFrameGrabber* self) {
    self->settings.Construct();
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

namespace engine {

void RegisterFrameGrabberElement() {
    static const bool registered =
        gst_element_register(nullptr, FrameGrabber::kFactoryName, GST_RANK_NONE, bivora_frame_grabber_get_type());
    (void)registered;
}

bool IsFrameGrabberElement(GstElement* element) {
    return element && G_TYPE_CHECK_INSTANCE_TYPE(element, bivora_frame_grabber_get_type());
}

FrameGrabberSettings& SettingsOf(GstElement* element) {
    return reinterpret_cast<BivoraFrameGrabber*>(element)->settings.Get();
}

}  // namespace engine
