// The media graph's settings as its layout gives them.
#pragma once

namespace platform {
struct LayoutProperty;
}

namespace playback {

// Only the plain playback graph exists; capture and DVD graph builders are not offered.
enum class TGraphMode { gmNormal };

struct GraphSettings {
    TGraphMode mode = TGraphMode::gmNormal;
    bool autoCreate = false;
    bool active = false;  // as the layout asks; the live flag is TFilterGraph::Active()

    // False for a property that is not one of these settings; throws ELayoutError for a bad value.
    bool Apply(const platform::LayoutProperty& property);
};

}  // namespace playback
