// Our video decoder over libavcodec (H.264, H.265, MPEG-1/2, and AV1 through dav1d behind our own libdav1d decoder),
// so that gst-libav and the libavformat and libavfilter trees it links stay out of the process for the common formats.
#pragma once

#include <gst/gst.h>

namespace engine {

// The factory name; decodebin picks the element by its rank, above gst-libav's.
inline constexpr const char* kLibavVideoDecoderFactory = "bivoravideodec";

// Registers the element's factory for the plug-in that holds it (LibavDecodersPlugin.cpp).
bool RegisterLibavVideoDecoder(GstPlugin* plugin);

}  // namespace engine
