#include "engine/decoding/DecoderThreads.h"

#include "pixels/UsableCores.h"

#include <gst/video/gstvideodecoder.h>

namespace engine {

namespace {

// libav's video decoders left to themselves take a thread per core the machine has, whatever cores the process
// is confined to, and every frame thread holds its own frames: fifteen threads on two cores made the 1080p
// decoder hold 280 MB where three hold 120 MB, and decode no faster. A thread per usable core: on two cores a
// third thread only holds more frames (1080p H.264: 13 MB more; 2160p: 55 MB) for the same CPU time.
// libvpx's decoders take a thread per core the machine has too, which on two cores only adds wake-ups (a sixth
// of their time in the kernel on the 720p60 VP9 input): they get the usable cores.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (!GST_IS_VIDEO_DECODER(element)) return;
    auto* type = G_OBJECT_GET_CLASS(element);
    GParamSpec* libav = g_object_class_find_property(type, "max-threads");
    GParamSpec* libvpx = g_object_class_find_property(type, "threads");
    if (libav && libav->value_type == G_TYPE_INT)
        g_object_set(element, "max-threads", static_cast<gint>(pixels::UsableCores()), nullptr);
    else if (libvpx && libvpx->value_type == G_TYPE_UINT)
        g_object_set(element, "threads", static_cast<guint>(pixels::UsableCores()), nullptr);
}

}  // namespace

void LimitDecoderThreads(GstElement* decodingBin) {
    g_signal_connect(decodingBin, "deep-element-added", G_CALLBACK(&OnElementAdded), nullptr);
}

}  // namespace engine
