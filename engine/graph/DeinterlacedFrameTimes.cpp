#include "engine/graph/DeinterlacedFrameTimes.h"

#include <memory>

#include "engine/GstPtr.h"
#include "engine/PadProbe.h"

namespace engine {

namespace {

// yadif (GStreamer 1.22, one frame out per frame in) holds each frame until the next one comes, and stamps the
// first frame of a run with the second's time and the last with the one before's: the sink drew the first two
// and the last two at once, and the first and the one before the last were never seen. The first frame out
// takes the first frame's time in; a frame out no later than the one before takes the time after it.
// Both pads' probes run on the one streaming thread that pushes through the element.
struct FrameTimes {
    GstClockTime firstIn = GST_CLOCK_TIME_NONE;
    bool firstOutDue = true;
    GstClockTime lastOut = GST_CLOCK_TIME_NONE;
    GstClockTime nextOut = GST_CLOCK_TIME_NONE;  // the last frame's time plus its duration
    bool forward = true;
};
using SharedTimes = std::shared_ptr<FrameTimes>;

FrameTimes& TimesOf(gpointer data) {
    return **static_cast<SharedTimes*>(data);
}

void DeleteTimes(gpointer data) {
    delete static_cast<SharedTimes*>(data);
}

bool IsEvent(const GstPadProbeInfo* info) {
    return GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_BOTH;
}

bool StartsARun(GstEvent* event) {
    return GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT || GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP;
}

GstPadProbeReturn OnFrameIn(GstPad*, GstPadProbeInfo* info, gpointer data) {
    FrameTimes& times = TimesOf(data);
    if (IsEvent(info)) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (StartsARun(event)) {
            times.firstIn = GST_CLOCK_TIME_NONE;
            times.firstOutDue = true;
        }
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            times.forward = segment->rate > 0;
        }
        return GST_PAD_PROBE_OK;
    }
    if (!GST_CLOCK_TIME_IS_VALID(times.firstIn)) times.firstIn = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn OnFrameOut(GstPad*, GstPadProbeInfo* info, gpointer data) {
    FrameTimes& times = TimesOf(data);
    if (IsEvent(info)) {
        if (StartsARun(GST_PAD_PROBE_INFO_EVENT(info))) times.lastOut = times.nextOut = GST_CLOCK_TIME_NONE;
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime stamped = GST_BUFFER_PTS(buffer);
    GstClockTime time = stamped;
    if (times.forward && GST_CLOCK_TIME_IS_VALID(time)) {
        if (times.firstOutDue && GST_CLOCK_TIME_IS_VALID(times.firstIn) && time > times.firstIn)
            time = times.firstIn;
        else if (GST_CLOCK_TIME_IS_VALID(times.lastOut) && GST_CLOCK_TIME_IS_VALID(times.nextOut) &&
                 time <= times.lastOut)
            time = times.nextOut;
    }
    times.firstOutDue = false;
    if (time != stamped) {
        buffer = gst_buffer_make_writable(buffer);  // a new buffer head at most: the frame's memory is shared
        GST_BUFFER_PTS(buffer) = time;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    if (GST_CLOCK_TIME_IS_VALID(time)) {
        times.lastOut = time;
        const GstClockTime duration = GST_BUFFER_DURATION(buffer);
        times.nextOut = GST_CLOCK_TIME_IS_VALID(duration) ? time + duration : GST_CLOCK_TIME_NONE;
    }
    return GST_PAD_PROBE_OK;
}

constexpr auto kFramesAndRuns =
    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH);

}  // namespace

void KeepDeinterlacedFrameTimes(GstElement* deinterlacer) {
    const auto times = std::make_shared<FrameTimes>();
    PadPtr input(gst_element_get_static_pad(deinterlacer, "sink"));
    PadPtr output(gst_element_get_static_pad(deinterlacer, "src"));
    InstallForPadLifetime(input.get(), kFramesAndRuns, &OnFrameIn, new SharedTimes(times), &DeleteTimes);
    InstallForPadLifetime(output.get(), kFramesAndRuns, &OnFrameOut, new SharedTimes(times), &DeleteTimes);
}

}  // namespace engine
