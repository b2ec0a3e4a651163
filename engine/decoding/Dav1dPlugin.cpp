// The GStreamer plug-in that holds our AV1 decoder over libdav1d, apart from the one over libavcodec so that
// playing AV1 maps libdav1d (1 MB resident) and not libavcodec's dependencies (12 MB).
#include <gst/gst.h>

// GStreamer checks the package name every plug-in states.
#define PACKAGE "bivoramediaplayer"

#include "engine/decoding/Dav1dDecoder.h"

namespace {

gboolean InitPlugin(GstPlugin* plugin) {
    return engine::RegisterDav1dDecoder(plugin);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, bivoraav1, "BivoraMediaPlayer's AV1 decoder over libdav1d",
                  InitPlugin, "1.0", "Proprietary", "bivoramediaplayer", "BivoraMediaPlayer")
