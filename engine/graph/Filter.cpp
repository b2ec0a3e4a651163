/*
 * Holds one counted reference to a GstElement and answers questions about its pads. Copying a
 * handle adds a reference to the same element, so a link or state change made through one copy
 * shows through the others. The direction filter and the connection test both work on the list
 * from Pins(), a snapshot that pads added later do not enter.
 */
#include "engine/graph/Filter.h"

namespace engine {

Filter Filter::Adopt(GstElement* element) {
    return Filter(AdoptObject(element));
}
Filter Filter::Share(GstElement* element) {
    return Filter(ShareObject(element));
}

std::optional<Filter> Filter::Make(const char* factory, std::string_view name) {
    const std::string elementName(name);
    // A null name makes GStreamer generate one such as filesrc0; elementName supplies the
    // terminating zero a string_view may lack.
    GstElement* element = gst_element_factory_make(factory, name.empty() ? nullptr : elementName.c_str());
    if (!element) return std::nullopt;
    return Adopt(element);
}

Filter::Filter(const Filter& other) : element_(ShareObject(other.element_.get())) {}
Filter& Filter::operator=(const Filter& other) {
    if (this != &other) element_ = ShareObject(other.element_.get());
    return *this;
}

std::string Filter::Name() const {
    GCharPtr name(gst_element_get_name(element_.get()));
    return name ? name.get() : "";
}

std::optional<Pin> Filter::FindPin(std::string_view name) const {
    const std::string padName(name);
    PadPtr pad(gst_element_get_static_pad(element_.get(), padName.c_str()));
    if (!pad) return std::nullopt;
    return Pin(pad.get());
}

std::vector<Pin> Filter::Pins() const {
    std::vector<Pin> pins;
    // The lock keeps other threads from changing the pad list during the walk; each Pin takes its
    // own reference, which outlasts the unlock.
    GST_OBJECT_LOCK(element_.get());
    for (GList* item = GST_ELEMENT_PADS(element_.get()); item; item = item->next)
        pins.emplace_back(GST_PAD(item->data));
    GST_OBJECT_UNLOCK(element_.get());
    return pins;
}

std::vector<Pin> Filter::Pins(PinDirection direction) const {
    std::vector<Pin> pins;
    for (auto& pin : Pins())
        if (pin.Direction() == direction) pins.push_back(std::move(pin));
    return pins;
}

bool Filter::HasOutputPins() const {
    if (element_->numsrcpads > 0) return true;
    // Templates cover pads that do not exist yet, so a demuxer that has seen no data still counts
    // as having outputs.
    const GList* templates = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(element_.get()));
    for (; templates; templates = templates->next)
        if (GST_PAD_TEMPLATE_DIRECTION(templates->data) == GST_PAD_SRC) return true;
    return false;
}

bool Filter::IsConnected() const {
    for (const auto& pin : Pins())
        if (pin.IsConnected()) return true;
    return false;
}

HResult Filter::Stop() const {
    return gst_element_set_state(element_.get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE ? result::Failure
                                                                                             : result::Ok;
}

}  // namespace engine
