// A subtitle track drawn into the decoded picture, in front of the conversion and the frame tap, so that both
// windows show the same text.
#include "engine/graph/EngineGraph.h"
#include "engine/graph/PadSplice.h"
#include "engine/elements/SubtitleOverlay.h"

namespace engine {

HResult EngineGraph::DrawSubtitles(GstPad* subtitle) {
    PadPtr queueInput;
    for (const auto& entry : filters_)
        if (entry.ownedByEngine && entry.filter.Name().starts_with("Video Decoded Queue"))
            queueInput.reset(gst_element_get_static_pad(entry.filter.get(), "sink"));
    PadPtr picture(queueInput ? gst_pad_get_peer(queueInput.get()) : nullptr);
    if (!picture) return result::NotConnected;
    CapsPtr carried(gst_pad_get_current_caps(subtitle));
    auto overlay = MakeSubtitleOverlay(carried.get());
    if (!overlay) return result::ComponentMissing;
    PadPtr videoInput(gst_element_get_static_pad(overlay->get(), "video_sink"));
    PadPtr textInput(gst_element_get_static_pad(overlay->get(), "text_sink"));
    CapsPtr offered(gst_pad_query_caps(picture.get(), nullptr));
    CapsPtr drawable(gst_pad_query_caps(videoInput.get(), nullptr));
    // A picture format it cannot draw on (10-bit, say): the track stays parked rather than cost a conversion.
    if (!gst_caps_can_intersect(offered.get(), drawable.get())) return result::CannotConnect;
    AddOwnElement(*overlay, "Subtitle Overlay");
    if (gst_pad_link(subtitle, textInput.get()) != GST_PAD_LINK_OK) return result::CannotConnect;
    if (!SpliceAfter(picture.get(), overlay->get(), "video_sink")) {
        gst_pad_unlink(subtitle, textInput.get());
        return result::CannotConnect;
    }
    gst_element_sync_state_with_parent(overlay->get());
    return result::Ok;
}

}  // namespace engine
