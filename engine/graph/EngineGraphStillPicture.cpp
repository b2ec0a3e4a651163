// An animated GIF in the video branch: GdkPixbuf decodes the whole file and gives its first picture.
#include "engine/graph/EngineGraph.h"

#include "engine/decoding/GifSizeCheck.h"

namespace engine {

// GdkPixbuf's decoder leaves GIF out of its accepted types (it shows only the first picture) but finds
// the format from the bytes; the label it is given just has to be one of its own.
PadPtr EngineGraph::AddStillPictureDecoder(GstPad* decoded, std::vector<Filter>& added) {
    CapsPtr caps(gst_pad_get_current_caps(decoded));
    if (!caps || gst_caps_is_empty(caps.get()) ||
        !gst_structure_has_name(gst_caps_get_structure(caps.get(), 0), "image/gif"))
        return nullptr;
    auto label = Filter::Make("capssetter");
    auto decoder = Filter::Make("gdkpixbufdec");
    if (!label || !decoder) return nullptr;
    CapsPtr own(gst_caps_from_string("image/png"));
    g_object_set(label->get(), "caps", own.get(), "replace", TRUE, "join", FALSE, nullptr);
    AddOwnElement(*label, "Picture Label");
    AddOwnElement(*decoder, "Picture Decoder");
    PadPtr input(gst_element_get_static_pad(label->get(), "sink"));
    if (gst_pad_link(decoded, input.get()) != GST_PAD_LINK_OK || !gst_element_link(label->get(), decoder->get()))
        return nullptr;
    PadPtr decoderInput(gst_element_get_static_pad(decoder->get(), "sink"));
    CheckGifSize(decoderInput.get(), mailbox_);
    added = {*label, *decoder};
    return PadPtr(gst_element_get_static_pad(decoder->get(), "src"));
}

}  // namespace engine
