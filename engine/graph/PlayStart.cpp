#include "engine/graph/PlayStart.h"

#include <gst/audio/gstaudiobasesink.h>

#include <algorithm>
#include <vector>

#include "engine/BinWalk.h"

namespace engine {

namespace {

// A sound output's usual buffer (pulsesink's and alsasink's default buffer-time).
constexpr GstClockTime kStartWithoutSound = 200 * GST_MSECOND;

std::vector<ElementPtr> EveryElementWithin(GstBin* bin) {
    return ElementsOf(gst_bin_iterate_recurse(bin));
}

bool HasProperty(GstElement* element, const char* name) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

bool IsSink(GstElement* element) {
    return GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK);
}

void ShowPrerollFrames(GstElement* pipeline, bool show) {
    for (auto& element : EveryElementWithin(GST_BIN(pipeline)))
        if (IsSink(element.get()) && HasProperty(element.get(), "show-preroll-frame"))
            g_object_set(element.get(), "show-preroll-frame", gboolean(show), nullptr);
}

// How long the slowest audio output may take from PLAYING to its first sample heard: it holds a buffer of
// buffer-time and starts playing when the device has taken it in. None with no audio output.
GstClockTime AudioStartTime(GstElement* pipeline) {
    GstClockTime longest = GST_CLOCK_TIME_NONE;
    for (auto& element : EveryElementWithin(GST_BIN(pipeline))) {
        if (!IsSink(element.get()) || !GST_IS_AUDIO_BASE_SINK(element.get())) continue;
        gint64 microseconds = 0;
        g_object_get(element.get(), "buffer-time", &microseconds, nullptr);
        const GstClockTime start = GstClockTime(std::max<gint64>(0, microseconds)) * GST_USECOND;
        if (!GST_CLOCK_TIME_IS_VALID(longest) || start > longest) longest = start;
    }
    return longest;
}

}  // namespace

// A video sink shows its prerolled frame as soon as it has it, and the audio clock stands still until the
// sound device has started: the first frame came up before its sound by that start (tens of ms on a running
// sound server, hundreds on one that wakes up), the next ones waited for the clock, and the picture stood still
// until the sound caught up. Every sink instead waits for the same moment, the start of the audio output
// later: the graph's latency, which each sink adds to every buffer's time, the audio sink placing its first
// samples that much later in its buffer, so sound and picture begin together and the steady state is the same.
// Without sound a file's graph has no latency of its own (nothing upstream is live), so its first frames had no
// time to spare: decoded into buffers touched for the first time, they came late, and at 2160p the sink dropped
// four or five of the first six. They get the start a sound output gives.
void PrepareToPlay(GstElement* pipeline) {
    ShowPrerollFrames(pipeline, false);
    const GstClockTime audioStart = AudioStartTime(pipeline);
    gst_pipeline_set_latency(GST_PIPELINE(pipeline),
                             GST_CLOCK_TIME_IS_VALID(audioStart) ? audioStart : kStartWithoutSound);
}

void PrepareToPause(GstElement* pipeline) {
    ShowPrerollFrames(pipeline, true);
}

}  // namespace engine
