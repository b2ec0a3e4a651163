// The GStreamer plug-in that holds our decoders over libavcodec. GStreamer's registry keeps their names, ranks and
// caps in its cache, so the plug-in, and libavcodec with its eighty libraries (13 MB resident), loads only when a
// file needs one of them: a VP9 file, say, never maps it.
#include <gst/gst.h>

// GStreamer checks the package name every plug-in states.
#define PACKAGE "bivoramediaplayer"

#include "engine/decoding/LibavAudioDecoder.h"
#include "engine/decoding/LibavVideoDecoder.h"

namespace {

gboolean InitPlugin(GstPlugin* plugin) {
    return engine::RegisterLibavVideoDecoder(plugin) && engine::RegisterLibavAudioDecoder(plugin);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, bivoradecoders,
                  "BivoraMediaPlayer's video and audio decoders over libavcodec", InitPlugin, "1.0", "Proprietary",
                  "bivoramediaplayer", "BivoraMediaPlayer")
