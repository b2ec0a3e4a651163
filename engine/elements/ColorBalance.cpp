/*
 * Translates between overlay units and the channel ranges of whichever element balances colour.
 * Reading and writing both find that element first, then walk one table that ties a channel label
 * to its scale and its ColorControls field. The two conversions are piecewise linear and share the
 * same middle, so they have to be changed together.
 */
#include "engine/elements/ColorBalance.h"

#include "engine/BinWalk.h"
#include "engine/GstPtr.h"

#include <gst/video/colorbalance.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Widened before adding, so extreme limits can't overflow an int, and halves survive: 0..255 gives
// 127.5.
double Middle(int low, int high) {
    return (static_cast<double>(low) + high) / 2.0;
}

// The element itself when it balances colour, else its first direct child that does.
GstObjectPtr<GstElement> BalanceOf(GstElement* output) {
    if (!output) return nullptr;
    if (GST_IS_COLOR_BALANCE(output)) return ShareObject(output);
    if (!GST_IS_BIN(output)) return nullptr;
    for (auto& child : ElementsOf(gst_bin_iterate_elements(GST_BIN(output))))
        if (GST_IS_COLOR_BALANCE(child.get())) return std::move(child);
    return nullptr;
}

// The label must match in full, though in any case. The channel returned still belongs to the
// balance element, so callers hold on to that element while they use it.
GstColorBalanceChannel* FindChannel(GstColorBalance* balance, const char* name) {
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        if (channel->label && g_ascii_strcasecmp(channel->label, name) == 0) return channel;
    }
    return nullptr;
}

struct ChannelField {
    const char* label;
    const ControlScale* scale;
    std::int32_t ColorControls::*field;
};

// Both directions loop over this table, so a control with no row here, such as gamma, is neither
// read nor sent.
constexpr ChannelField kChannels[] = {
    {"BRIGHTNESS", &kBrightnessScale, &ColorControls::brightness},
    {"CONTRAST", &kContrastScale, &ColorControls::contrast},
    {"HUE", &kHueScale, &ColorControls::hue},
    {"SATURATION", &kSaturationScale, &ColorControls::saturation},
};

}  // namespace

// Brightness on a channel of -1000..1000 has its middle at 0: 375 is half of the lower side and
// gives -500, while 5375 is half of the upper side and gives 500. The sides are scaled separately
// because neutral needn't be central in the scale. Each division runs only when its side has some
// width.
int ControlToChannel(std::int32_t value, const ControlScale& scale, int channelMin, int channelMax) {
    const double middle = Middle(channelMin, channelMax);
    const std::int32_t clamped = std::clamp(value, scale.low, scale.high);
    double mapped = middle;
    if (clamped < scale.neutral)
        mapped = channelMin + (middle - channelMin) * (clamped - scale.low) / double(scale.neutral - scale.low);
    else if (clamped > scale.neutral)
        mapped = middle + (channelMax - middle) * (clamped - scale.neutral) / double(scale.high - scale.neutral);
    return static_cast<int>(std::lround(mapped));
}

// The same points the other way: -500 on -1000..1000 gives 375, and 500 gives 5375. The channel's
// minimum must not exceed its maximum, as std::clamp requires.
std::int32_t ChannelToControl(int value, const ControlScale& scale, int channelMin, int channelMax) {
    const double middle = Middle(channelMin, channelMax);
    const double clamped = std::clamp(value, channelMin, channelMax);
    // A channel whose minimum equals its maximum takes neither branch and reports neutral, with no
    // division by zero.
    double mapped = scale.neutral;
    if (clamped < middle && middle > channelMin)
        mapped = scale.low + (scale.neutral - scale.low) * (clamped - channelMin) / (middle - channelMin);
    else if (clamped > middle && channelMax > middle)
        mapped = scale.neutral + (scale.high - scale.neutral) * (clamped - middle) / (channelMax - middle);
    return static_cast<std::int32_t>(std::lround(mapped));
}

std::optional<ColorControls> ReadColorBalance(GstElement* output) {
    auto element = BalanceOf(output);
    if (!element) return std::nullopt;
    auto* balance = GST_COLOR_BALANCE(element.get());
    ColorControls controls;
    for (const auto& entry : kChannels) {
        GstColorBalanceChannel* channel = FindChannel(balance, entry.label);
        // One missing channel voids the whole reading, so a default is never passed off as the
        // sink's value.
        if (!channel) return std::nullopt;
        controls.*entry.field = ChannelToControl(gst_color_balance_get_value(balance, channel), *entry.scale,
                                                 channel->min_value, channel->max_value);
    }
    return controls;
}

bool WriteColorBalance(GstElement* output, const ColorControls& controls) {
    auto element = BalanceOf(output);
    if (!element) return false;
    auto* balance = GST_COLOR_BALANCE(element.get());
    bool allSent = true;
    for (const auto& entry : kChannels) {
        GstColorBalanceChannel* channel = FindChannel(balance, entry.label);
        if (!channel) {
            // The remaining channels are still set, so false can mean a partly applied change as
            // well as no balance at all.
            allSent = false;
            continue;
        }
        gst_color_balance_set_value(
            balance, channel,
            ControlToChannel(controls.*entry.field, *entry.scale, channel->min_value, channel->max_value));
    }
    return allSent;
}

}  // namespace engine
