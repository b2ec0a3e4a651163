// Our audio decoder over libavcodec (AAC raw, ADTS and LATM; MPEG audio layers 1 to 3), so that gst-libav stays
// out of the process for the common formats.
#pragma once

#include <gst/gst.h>

namespace engine {

// The factory name; decodebin picks the element by its rank, above gst-libav's.
inline constexpr const char* kLibavAudioDecoderFactory = "bivoraaudiodec";

// Registers the element's factory for the plug-in that holds it (LibavDecodersPlugin.cpp).
bool RegisterLibavAudioDecoder(GstPlugin* plugin);

}  // namespace engine
