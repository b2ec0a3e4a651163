/*
 * Stores one named layout property in the colour record, ColorEnable as a bool and the other six
 * as integers. Names must match exactly, case included; an unknown one returns false and changes
 * nothing.
 */
#include "video/ColorControl.h"

#include "platform/PropertyValues.h"

namespace video {

bool TColorControl::SetField(std::string_view field, const platform::LayoutProperty& property) {
    if (field == "ColorEnable") {
        values_.colorEnable = platform::BoolValue(property);
        return true;
    }
    // A pointer to member, so the six integer fields share one conversion and one store.
    std::int32_t engine::ColorControls::*target = nullptr;
    if (field == "Brightness")
        target = &engine::ColorControls::brightness;
    else if (field == "Contrast")
        target = &engine::ColorControls::contrast;
    else if (field == "Hue")
        target = &engine::ColorControls::hue;
    else if (field == "Saturation")
        target = &engine::ColorControls::saturation;
    else if (field == "Sharpness")
        target = &engine::ColorControls::sharpness;
    else if (field == "Gamma")
        target = &engine::ColorControls::gamma;
    else
        return false;
    values_.*target = platform::IntValue(property);
    return true;
}

}  // namespace video
