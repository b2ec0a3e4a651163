#include "engine/graph/SoundPeriods.h"

#include <gst/audio/gstaudiobasesink.h>

namespace engine {

namespace {

// An audio sink writes, and PulseAudio asks it for more, every latency-time: at the default 10 ms a hundred
// wake-ups a second of the writing thread and of pulsesink's mainloop, 0.011 s/s of CPU at 1080p30 (ours'
// profile; VLC's sound took 0.002). The buffer (buffer-time, 200 ms) is not changed, so neither is the start of
// the sound nor its place against the picture.
constexpr gint64 kPeriodMicroseconds = 40 * 1000;

void LengthenPeriods(GstElement* sink) {
    gint64 buffer = 0;
    g_object_get(sink, "buffer-time", &buffer, nullptr);
    // At least two periods in the buffer, as the sinks require.
    if (buffer >= 2 * kPeriodMicroseconds) g_object_set(sink, "latency-time", kPeriodMicroseconds, nullptr);
}

void OnRendererChildAdded(GstBin*, GstElement* element, gpointer) {
    if (GST_IS_AUDIO_BASE_SINK(element)) LengthenPeriods(element);
}

}  // namespace

void LengthenSoundPeriods(GstElement* audioRenderer) {
    if (GST_IS_AUDIO_BASE_SINK(audioRenderer))
        LengthenPeriods(audioRenderer);
    else if (GST_IS_BIN(audioRenderer))
        g_signal_connect(audioRenderer, "element-added", G_CALLBACK(&OnRendererChildAdded), nullptr);
}

}  // namespace engine
