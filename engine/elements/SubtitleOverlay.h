// The element that draws a subtitle track into the decoded picture, chosen by what the track carries.
#pragma once

#include "engine/graph/Filter.h"

#include <gst/gst.h>

#include <optional>

namespace engine {

// The decoding bin hands ASS and SSA on as they are, so that they are drawn with their own styles and places.
void KeepStyledSubtitles(GstElement* decodingBin);

// assrender for ASS and SSA, textoverlay for plain and marked-up text; nullopt for anything else or when the
// plugin is missing. Its pads: "video_sink", "text_sink", "src".
std::optional<Filter> MakeSubtitleOverlay(const GstCaps* subtitle);

}  // namespace engine
