/*
 * Lets styled subtitles leave the decoding bin undecoded, then picks the overlay element that can
 * draw a given subtitle format.
 */
#include "engine/elements/SubtitleOverlay.h"

#include "engine/GstPtr.h"

namespace engine {

void KeepStyledSubtitles(GstElement* decodingBin) {
    CapsPtr stopAt;
    g_object_get(decodingBin, "caps", &stopAt, nullptr);
    if (!stopAt) return;
    // The caps may be shared with the bin, and appending needs a sole owner; this takes over the
    // reference and copies if it must.
    stopAt.reset(gst_caps_make_writable(stopAt.release()));
    gst_caps_append(stopAt.get(), gst_caps_from_string("application/x-ass; application/x-ssa"));
    g_object_set(decodingBin, "caps", stopAt.get(), nullptr);
}

std::optional<Filter> MakeSubtitleOverlay(const GstCaps* subtitle) {
    // Empty and ANY caps hold no structure to read below.
    if (!subtitle || gst_caps_is_empty(subtitle) || gst_caps_is_any(subtitle)) return std::nullopt;
    // The first structure alone decides; a format that is neither styled nor plain text gets no
    // overlay.
    const GstStructure* format = gst_caps_get_structure(subtitle, 0);
    if (gst_structure_has_name(format, "application/x-ass") || gst_structure_has_name(format, "application/x-ssa"))
        return Filter::Make("assrender");
    if (!gst_structure_has_name(format, "text/x-raw")) return std::nullopt;
    auto overlay = Filter::Make("textoverlay");
    if (!overlay) return overlay;
    // Fonts-dejavu is a dependency of the package; the size follows the picture's width (auto-resize).
    g_object_set(overlay->get(), "font-desc", "DejaVu Sans Bold 20", nullptr);
    return overlay;
}

}  // namespace engine
