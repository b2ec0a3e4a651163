// H.264 and H.265 decoders take the picture's range from the stream itself, not from the container.
#pragma once

#include <gst/gst.h>

namespace engine {

// Applies to every such decoder the decoding bin creates from now on.
void TakeRangeFromBitstream(GstElement* decodingBin);

}  // namespace engine
