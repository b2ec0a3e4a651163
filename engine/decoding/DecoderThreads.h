// The decoders' thread counts: by the cores this process may run on, not the machine's.
#pragma once

#include <gst/gst.h>

namespace engine {

// Applies to every decoder the decoding bin creates from now on.
void LimitDecoderThreads(GstElement* decodingBin);

}  // namespace engine
