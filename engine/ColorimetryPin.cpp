/*
 * A probe on a pad rewrites passing caps events so that raw YUV caps carry the colorimetry
 * StatedColorimetry works out for them. PinColorimetry installs it for downstream events;
 * OnDecodedEvent lets other events, non-YUV formats and caps that already carry that string
 * through unchanged.
 */
#include "engine/ColorimetryPin.h"

#include "engine/YuvMatrices.h"

#include <gst/video/video-info.h>

namespace engine {

namespace {

GstPadProbeReturn OnDecodedEvent(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || gst_caps_get_size(caps) == 0) return GST_PAD_PROBE_OK;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    const gchar* layout = gst_structure_get_string(format, "format");
    if (!gst_structure_has_name(format, "video/x-raw") || !layout) return GST_PAD_PROBE_OK;
    const GstVideoFormatInfo* layoutInfo = gst_video_format_get_info(gst_video_format_from_string(layout));
    if (!layoutInfo || !GST_VIDEO_FORMAT_INFO_IS_YUV(layoutInfo)) return GST_PAD_PROBE_OK;

    const GstVideoColorimetry stated = StatedColorimetry(caps);
    GCharPtr described(gst_video_colorimetry_to_string(&stated));
    const gchar* before = gst_structure_get_string(format, "colorimetry");
    if (!described || (before && g_str_equal(before, described.get()))) return GST_PAD_PROBE_OK;
    // The caps belong to the event and may be shared, so the field is set on a copy, which keeps
    // every other field.
    CapsPtr pinned(gst_caps_copy(caps));
    gst_caps_set_simple(pinned.get(), "colorimetry", G_TYPE_STRING, described.get(), nullptr);
    // The probe owns the event it was handed: once the new one takes its place in the info, the
    // old reference has to be dropped here.
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(pinned.get());
    gst_event_unref(event);
    return GST_PAD_PROBE_OK;
}

}  // namespace

PadProbe PinColorimetry(GstPad* decoded) {
    return PadProbe::Install(decoded, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnDecodedEvent);
}

}  // namespace engine
