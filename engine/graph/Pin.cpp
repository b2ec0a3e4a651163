/*
 * Wraps a GstPad in a counted handle and makes or breaks its links. Connect first tries a direct
 * link; if that is refused, it picks a converter from the output's caps, adds it to the bin around
 * this pin's filter and links through it. If either of those links fails, the converter is taken
 * out again. After a converted connection ConnectedTo returns the converter's pin, not the one
 * passed to Connect.
 */
#include "engine/graph/Pin.h"

#include "engine/graph/ElementNaming.h"
#include "engine/graph/Filter.h"

namespace engine {

Pin::Pin(GstPad* pad) : pad_(ShareObject(pad)) {}
Pin::Pin(const Pin& other) : pad_(ShareObject(other.pad_.get())) {}
Pin& Pin::operator=(const Pin& other) {
    if (this != &other) pad_ = ShareObject(other.pad_.get());
    return *this;
}

std::string Pin::Name() const {
    GCharPtr name(gst_pad_get_name(pad_.get()));
    return name ? name.get() : "";
}

PinDirection Pin::Direction() const {
    // A pad whose direction is unknown also reads as Input.
    return GST_PAD_DIRECTION(pad_.get()) == GST_PAD_SRC ? PinDirection::Output : PinDirection::Input;
}

std::optional<Pin> Pin::ConnectedTo() const {
    PadPtr peer(gst_pad_get_peer(pad_.get()));
    if (!peer) return std::nullopt;
    return Pin(peer.get());
}

bool Pin::IsConnected() const {
    return gst_pad_is_linked(pad_.get());
}

std::optional<Filter> Pin::Owner() const {
    ElementPtr owner(gst_pad_get_parent_element(pad_.get()));
    if (!owner) return std::nullopt;
    return Filter::Share(owner.get());
}

HResult Pin::Disconnect() const {
    PadPtr peer(gst_pad_get_peer(pad_.get()));
    if (!peer) return result::NotConnected;
    // gst_pad_unlink wants the source pad first, whichever end this pin is.
    const bool unlinked = Direction() == PinDirection::Output ? gst_pad_unlink(pad_.get(), peer.get())
                                                              : gst_pad_unlink(peer.get(), pad_.get());
    return unlinked ? result::Ok : result::Failure;
}

namespace {

// Which converter can bridge a format gap for what this output pin carries, if any.
const char* ConverterFor(GstPad* output) {
    // Before negotiation a pad has no current caps, so the query asks what it could produce. EMPTY
    // and ANY caps hold no structure to read a name from. Otherwise the first structure decides:
    // video/x-raw gives videoconvert, while video/x-h264 gives null and Connect ends in
    // CannotConnect.
    CapsPtr caps(gst_pad_get_current_caps(output));
    if (!caps) caps.reset(gst_pad_query_caps(output, nullptr));
    if (!caps || gst_caps_is_empty(caps.get()) || gst_caps_is_any(caps.get())) return nullptr;
    const char* media = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    if (g_str_has_prefix(media, "video/x-raw")) return "videoconvert";
    if (g_str_has_prefix(media, "audio/x-raw")) return "audioconvert";
    return nullptr;
}

}  // namespace

HResult Pin::Connect(const Pin& input) const {
    if (Direction() != PinDirection::Output || input.Direction() != PinDirection::Input) return result::InvalidArgument;
    if (IsConnected() || input.IsConnected()) return result::AlreadyConnected;
    if (GST_PAD_LINK_SUCCESSFUL(gst_pad_link(pad_.get(), input.get()))) return result::Ok;

    const char* converterFactory = ConverterFor(pad_.get());
    ElementPtr owner(gst_pad_get_parent_element(pad_.get()));
    // gst_object_get_parent returns a new reference; binOwner releases it on every way out.
    GstObject* bin = owner ? gst_object_get_parent(GST_OBJECT(owner.get())) : nullptr;
    GstObjectPtr<GstObject> binOwner(bin);
    if (!converterFactory || !bin || !GST_IS_BIN(bin)) return result::CannotConnect;

    const char* label = g_str_equal(converterFactory, "videoconvert") ? "Video Converter" : "Audio Converter";
    auto converter = Filter::Make(converterFactory);
    if (!converter) return result::ComponentMissing;
    // gst_bin_add refuses a name the bin already holds, so the converter gets a unique one first.
    gst_object_set_name(GST_OBJECT(converter->get()), UniqueChildName(GST_BIN(bin), label).c_str());
    // Pads link only when their elements share a parent, so the converter joins the bin before any
    // linking.
    if (!gst_bin_add(GST_BIN(bin), converter->get())) return result::CannotConnect;

    GstPad* converterInput = gst_element_get_static_pad(converter->get(), "sink");
    GstPad* converterOutput = gst_element_get_static_pad(converter->get(), "src");
    PadPtr inputOwner(converterInput), outputOwner(converterOutput);
    if (GST_PAD_LINK_SUCCESSFUL(gst_pad_link(pad_.get(), converterInput)) &&
        GST_PAD_LINK_SUCCESSFUL(gst_pad_link(converterOutput, input.get()))) {
        // A new element starts in NULL and adding it to a bin does not change that; without this
        // call it would take no data in a running graph.
        gst_element_sync_state_with_parent(converter->get());
        return result::Ok;
    }
    // True here when the first link held and the second failed.
    if (gst_pad_is_linked(converterInput)) gst_pad_unlink(pad_.get(), converterInput);
    gst_element_set_state(converter->get(), GST_STATE_NULL);
    gst_bin_remove(GST_BIN(bin), converter->get());
    return result::CannotConnect;
}

}  // namespace engine
