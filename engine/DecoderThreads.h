// The decoders' thread count: as many as the cores this process may run on, plus one.
#pragma once

#include <gst/gst.h>

namespace engine {

// Applies to every decoder the decoding bin creates from now on.
void LimitDecoderThreads(GstElement* decodingBin);

}  // namespace engine
