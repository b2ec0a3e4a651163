// The head of the video branch: the picture turned upright as the container's orientation tag says.
#include "engine/EngineGraph.h"

namespace engine {

// Before the conversion and the frame tap, so that both windows and the letterbox see the picture
// upright. Without a tag it passes the frames through untouched. Formats it cannot turn (a few
// 8-bit 4:2:2 and semi-planar high-depth ones) go on without the step.
std::optional<Filter> EngineGraph::AddUprightStep(GstPad* decoded) {
    auto upright = Filter::Make("videoflip");
    if (!upright) return std::nullopt;
    PadPtr input(gst_element_get_static_pad(upright->get(), "sink"));
    CapsPtr offered(gst_pad_get_current_caps(decoded));
    if (!offered) offered.reset(gst_pad_query_caps(decoded, nullptr));
    CapsPtr accepted(gst_pad_query_caps(input.get(), nullptr));
    if (!offered || !accepted || !gst_caps_can_intersect(offered.get(), accepted.get())) return std::nullopt;
    gst_util_set_object_arg(G_OBJECT(upright->get()), "video-direction", "auto");
    AddOwnElement(*upright, "Video Rotation");
    if (gst_pad_link(decoded, input.get()) != GST_PAD_LINK_OK) {
        RemoveFilter(*upright);
        return std::nullopt;
    }
    return upright;
}

}  // namespace engine
