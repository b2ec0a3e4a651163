#include "engine/DecoderThreads.h"

#include "engine/UsableCores.h"

namespace engine {

namespace {

// libav's video decoders left to themselves take a thread per core the machine has, whatever cores the process
// is confined to, and every frame thread holds its own frames: fifteen threads on two cores made the 1080p
// decoder hold 280 MB where three hold 120 MB, and decode no faster. One more than the cores keeps them busy.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
  GParamSpec* threads = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
  if (!threads || threads->value_type != G_TYPE_INT) return;
  g_object_set(element, "max-threads", static_cast<gint>(UsableCores() + 1), nullptr);
}

}  // namespace

void LimitDecoderThreads(GstElement* decodingBin) {
  g_signal_connect(decodingBin, "deep-element-added", G_CALLBACK(&OnElementAdded), nullptr);
}

}  // namespace engine
