// Our AV1 decoder over libdav1d alone, so that an AV1 file never loads libavcodec and its eighty libraries.
#pragma once

#include <gst/gst.h>

namespace engine {

// The factory name; ranked above our libavcodec decoder, which keeps AV1 as the fallback.
inline constexpr const char* kDav1dDecoderFactory = "bivoraav1dec";

// Registers the element's factory for the plug-in that holds it (Dav1dPlugin.cpp).
bool RegisterDav1dDecoder(GstPlugin* plugin);

}  // namespace engine
