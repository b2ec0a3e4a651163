// The colour controls of the video output, in the overlay units the layouts use, and their
// translation to and from a sink's GstColorBalance channels.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <optional>

namespace engine {

struct ColorControls {
    std::int32_t brightness = 750;    // 0..10000, 750 leaves the picture unchanged
    std::int32_t contrast = 10000;    // 0..20000, 10000 unchanged
    std::int32_t hue = 0;             // degrees, -180..180
    std::int32_t saturation = 10000;  // 0..20000, 10000 unchanged
    std::int32_t sharpness = 5;       // 0..10; no sink here sharpens
    std::int32_t gamma = 1;           // 1..500; no sink here corrects gamma
    bool colorEnable = true;
    bool operator==(const ColorControls&) const = default;
};

// One control's range in overlay units, with the value that changes nothing.
struct ControlScale {
    std::int32_t low;
    std::int32_t neutral;
    std::int32_t high;
};

inline constexpr ControlScale kBrightnessScale{0, 750, 10000};
inline constexpr ControlScale kContrastScale{0, 10000, 20000};
inline constexpr ControlScale kHueScale{-180, 0, 180};
inline constexpr ControlScale kSaturationScale{0, 10000, 20000};

// Overlay units to a channel's range, linearly on each side of neutral, so that neutral lands
// on the channel's middle (which is what an untouched channel reports); values outside the
// scale are clamped. ChannelToControl is the inverse.
int ControlToChannel(std::int32_t value, const ControlScale& scale, int channelMin, int channelMax);
std::int32_t ChannelToControl(int value, const ControlScale& scale, int channelMin, int channelMax);

// The element's colour balance (its own, or that of a direct child): brightness, contrast, hue and
// saturation. Reading needs all four channels; colour is always reported on, and writing leaves
// colour alone, so that no picture is ever shown grey. Sharpness and gamma keep their values.
std::optional<ColorControls> ReadColorBalance(GstElement* output);
bool WriteColorBalance(GstElement* output, const ColorControls& controls);

}  // namespace engine
