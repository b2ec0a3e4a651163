/*
 * Picks the GL or the X11 sink from a forced value, the GL renderer string and the installed
 * GStreamer elements. ChooseVideoSink decides from its arguments alone; ChooseVideoSinkForDisplay
 * wraps it, fetching the renderer string only when the forced value leaves the choice open.
 */
#include "engine/graph/VideoSinkChoice.h"

#include <gst/gst.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

namespace {

bool IsSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(software) != std::string::npos) return true;
    return false;
}

bool FactoryInstalled(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) return false;
    // The find call hands over a reference, which is given back because only the factory's
    // existence matters.
    gst_object_unref(factory);
    return true;
}

}  // namespace

VideoSinkKind ChooseVideoSink(std::string_view glRenderer, const char* forced) {
    if (forced && std::string_view(forced) == "gl") return VideoSinkKind::Gl;
    if (forced && std::string_view(forced) == "x11") return VideoSinkKind::X11;
    if (glRenderer.empty() || IsSoftwareRenderer(glRenderer)) return VideoSinkKind::X11;
    return VideoSinkKind::Gl;
}

bool VideoSinkChoiceAsksGl(std::string_view forced) {
    return forced != "gl" && forced != "x11";
}

VideoSinkKind ChooseVideoSinkForDisplay(std::string_view forced, const std::function<std::string()>& glRenderer) {
    const std::string forcedText(forced);
    const VideoSinkKind kind =
        ChooseVideoSink(VideoSinkChoiceAsksGl(forced) ? glRenderer() : std::string(), forcedText.c_str());
    // This test comes after the choice, so even a forced "gl" ends as X11 when the element is not
    // installed.
    if (kind == VideoSinkKind::Gl && !FactoryInstalled("glimagesink")) return VideoSinkKind::X11;
    return kind;
}

}  // namespace engine
