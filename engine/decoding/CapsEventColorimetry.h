// For pad probes that rewrite the colour description a caps event carries on its way downstream.
#pragma once

#include "engine/GstPtr.h"

namespace engine {

// The caps of the probed event when it is a caps event with at least one structure; nullptr otherwise.
inline GstCaps* CapsOfEvent(GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return nullptr;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    return caps && gst_caps_get_size(caps) > 0 ? caps : nullptr;
}

// Puts a caps event with these caps, their colorimetry set to described, in place of the probed one.
inline void ReplaceColorimetry(GstPadProbeInfo* info, const GstCaps* caps, const gchar* described) {
    CapsPtr changed(gst_caps_copy(caps));
    gst_caps_set_simple(changed.get(), "colorimetry", G_TYPE_STRING, described, nullptr);
    GstEvent* probed = GST_PAD_PROBE_INFO_EVENT(info);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(changed.get());
    gst_event_unref(probed);
}

}  // namespace engine
