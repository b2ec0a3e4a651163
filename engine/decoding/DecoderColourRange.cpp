#include "engine/decoding/DecoderColourRange.h"

#include "engine/decoding/CapsEventColorimetry.h"
#include "engine/GstPtr.h"
#include "engine/PadProbe.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/video-color.h>

namespace engine {

namespace {

// The MP4 demuxer reports 16-235 for a track whose colour box says full range (x264's yuvj420p among them), and
// libav's decoders let a range in the caps win over the one the stream's VUI carries: the picture came out
// washed out. With the range left open the decoder reads the flag in the stream, which these codecs always
// carry when the range is full.
GstPadProbeReturn OnDecoderInputEvent(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstCaps* caps = CapsOfEvent(info);
    if (!caps) return GST_PAD_PROBE_OK;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    if (!gst_structure_has_name(format, "video/x-h264") && !gst_structure_has_name(format, "video/x-h265"))
        return GST_PAD_PROBE_OK;
    const gchar* described = gst_structure_get_string(format, "colorimetry");
    GstVideoColorimetry colour;
    if (!described || !gst_video_colorimetry_from_string(&colour, described) ||
        colour.range == GST_VIDEO_COLOR_RANGE_UNKNOWN)
        return GST_PAD_PROBE_OK;
    colour.range = GST_VIDEO_COLOR_RANGE_UNKNOWN;
    GCharPtr open(gst_video_colorimetry_to_string(&colour));
    ReplaceColorimetry(info, caps, open.get());
    return GST_PAD_PROBE_OK;
}

void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (!GST_IS_VIDEO_DECODER(element)) return;
    PadPtr input(gst_element_get_static_pad(element, "sink"));
    // The decoder's own pad: the rule stays as long as the decoder does.
    if (input) InstallForPadLifetime(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnDecoderInputEvent);
}

}  // namespace

void TakeRangeFromBitstream(GstElement* decodingBin) {
    g_signal_connect(decodingBin, "deep-element-added", G_CALLBACK(&OnElementAdded), nullptr);
}

}  // namespace engine
