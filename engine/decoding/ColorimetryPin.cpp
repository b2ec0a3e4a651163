/*
 * Probes the events leaving a decoded pad and, for raw YUV caps, swaps in a caps event whose
 * colorimetry is the full text from StatedColorimetry. Everything else passes through untouched.
 */
#include "engine/decoding/ColorimetryPin.h"

#include "engine/decoding/CapsEventColorimetry.h"
#include "engine/elements/YuvMatrices.h"

#include <gst/video/video-info.h>

namespace engine {

namespace {

GstPadProbeReturn OnDecodedEvent(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstCaps* caps = CapsOfEvent(info);
    if (!caps) return GST_PAD_PROBE_OK;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    const gchar* layout = gst_structure_get_string(format, "format");
    // The layout is null when the format field is missing or is not a single string, such as a
    // list.
    if (!gst_structure_has_name(format, "video/x-raw") || !layout) return GST_PAD_PROBE_OK;
    const GstVideoFormatInfo* layoutInfo = gst_video_format_get_info(gst_video_format_from_string(layout));
    if (!layoutInfo || !GST_VIDEO_FORMAT_INFO_IS_YUV(layoutInfo)) return GST_PAD_PROBE_OK;

    const GstVideoColorimetry stated = StatedColorimetry(caps);
    GCharPtr described(gst_video_colorimetry_to_string(&stated));
    const gchar* before = gst_structure_get_string(format, "colorimetry");
    // Caps that already state the same description keep their original event.
    if (!described || (before && g_str_equal(before, described.get()))) return GST_PAD_PROBE_OK;
    ReplaceColorimetry(info, caps, described.get());
    return GST_PAD_PROBE_OK;
}

}  // namespace

PadProbe PinColorimetry(GstPad* decoded) {
    // The caller must keep the returned owner, since destroying it takes the probe off.
    return PadProbe::Install(decoded, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnDecodedEvent);
}

}  // namespace engine
