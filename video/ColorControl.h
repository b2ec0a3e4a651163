// The surface's colour settings: the seven values sent to the video output as one record.
#pragma once

#include <string_view>

#include "engine/elements/ColorBalance.h"
#include "platform/Layout.h"

namespace video {

class TColorControl {
public:
    // One field of the layout's ColorControl (the part of the name after "ColorControl.");
    // false for a field this class does not have.
    bool SetField(std::string_view field, const platform::LayoutProperty& property);

    const engine::ColorControls& Values() const { return values_; }
    void SetValues(const engine::ColorControls& values) { values_ = values; }

private:
    engine::ColorControls values_;  // starts as the built-in defaults
};

}  // namespace video
