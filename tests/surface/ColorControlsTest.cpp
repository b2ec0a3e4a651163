#include "engine/elements/ColorBalance.h"
#include "engine/graph/Filter.h"
#include "video/ColorControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct MappingCase {
    const char* control;
    engine::ControlScale scale;
    std::int32_t value;
    int channel;  // on a -1000..1000 channel, as GStreamer's balances have
};

class ControlMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ControlMapping, MapsOverlayUnitsOntoTheChannelAndBack) {
    const auto& c = GetParam();
    EXPECT_EQ(engine::ControlToChannel(c.value, c.scale, -1000, 1000), c.channel) << c.control << " " << c.value;
    EXPECT_EQ(engine::ChannelToControl(c.channel, c.scale, -1000, 1000), c.value) << c.control << " " << c.channel;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlMapping,
    ::testing::Values(
        // The layout's values change nothing: each lands on the untouched channel's middle.
        MappingCase{"brightness", engine::kBrightnessScale, 750, 0},
        MappingCase{"contrast", engine::kContrastScale, 10000, 0}, MappingCase{"hue", engine::kHueScale, 0, 0},
        MappingCase{"saturation", engine::kSaturationScale, 10000, 0},
        // The ends meet the ends, on either side of a neutral that is not the middle of its scale.
        MappingCase{"brightness", engine::kBrightnessScale, 0, -1000},
        MappingCase{"brightness", engine::kBrightnessScale, 10000, 1000},
        MappingCase{"contrast", engine::kContrastScale, 0, -1000}, MappingCase{"hue", engine::kHueScale, 180, 1000},
        MappingCase{"hue", engine::kHueScale, -90, -500},
        MappingCase{"saturation", engine::kSaturationScale, 15000, 500}),
    [](const ::testing::TestParamInfo<MappingCase>& info) {
        const MappingCase& c = info.param;
        return std::string(c.control) + (c.value < 0 ? "_minus" : "_") + std::to_string(std::abs(c.value));
    });

TEST(ControlMapping, ClampsValuesOutsideTheScale) {
    EXPECT_EQ(engine::ControlToChannel(-50, engine::kBrightnessScale, -1000, 1000), -1000);
    EXPECT_EQ(engine::ControlToChannel(99999, engine::kContrastScale, -1000, 1000), 1000);
    // A channel whose range is not symmetric has its middle as neutral.
    EXPECT_EQ(engine::ControlToChannel(750, engine::kBrightnessScale, 0, 100), 50);
}

engine::ColorControls LayoutValues() {
    engine::ColorControls values;  // the built-in defaults, which equal the layout's but for colour
    values.colorEnable = false;
    return values;
}

// videobalance has the same colour balance interface as the GL sink, and needs no display.
TEST(ColorBalance, TheLayoutsValuesLeaveThePictureUnchangedAndColourIsReportedOn) {
    auto balance = engine::Filter::Make("videobalance");
    ASSERT_TRUE(balance);
    g_object_set(balance->get(), "brightness", 0.5, "saturation", 0.0, nullptr);  // somebody else's values
    ASSERT_TRUE(engine::WriteColorBalance(balance->get(), LayoutValues()));
    gdouble brightness = -1, contrast = -1, hue = -1, saturation = -1;
    g_object_get(balance->get(), "brightness", &brightness, "contrast", &contrast, "hue", &hue, "saturation",
                 &saturation, nullptr);
    EXPECT_DOUBLE_EQ(brightness, 0.0);
    EXPECT_DOUBLE_EQ(contrast, 1.0);
    EXPECT_DOUBLE_EQ(hue, 0.0);
    EXPECT_DOUBLE_EQ(saturation, 1.0) << "colour off must not turn the picture grey";

    const auto read = engine::ReadColorBalance(balance->get());
    ASSERT_TRUE(read);
    engine::ColorControls expected;  // colour on, sharpness and gamma as they were
    EXPECT_EQ(*read, expected);
}

TEST(ColorBalance, AnOutputWithoutOneNeitherReadsNorTakesValues) {
    auto sink = engine::Filter::Make("fakesink");
    ASSERT_TRUE(sink);
    EXPECT_FALSE(engine::ReadColorBalance(sink->get()).has_value());
    EXPECT_FALSE(engine::WriteColorBalance(sink->get(), LayoutValues()));
    EXPECT_FALSE(engine::ReadColorBalance(nullptr).has_value());
}

TEST(TColorControl, TakesEveryFieldOfTheLayout) {
    video::TColorControl control;
    const std::pair<const char*, platform::LayoutValue> fields[] = {
        {"Brightness", platform::LayoutValue::Integer(751)},
        {"Contrast", platform::LayoutValue::Integer(9000)},
        {"Hue", platform::LayoutValue::Integer(-3)},
        {"Saturation", platform::LayoutValue::Integer(8000)},
        {"Sharpness", platform::LayoutValue::Integer(6)},
        {"Gamma", platform::LayoutValue::Integer(2)},
        {"ColorEnable", platform::LayoutValue::Identifier("False")}};
    for (const auto& [field, value] : fields)
        EXPECT_TRUE(control.SetField(field, {std::string("ColorControl.") + field, value, 1})) << field;
    EXPECT_FALSE(control.SetField("Sparkle", {"ColorControl.Sparkle", platform::LayoutValue::Integer(1), 1}));
    const engine::ColorControls expected{751, 9000, -3, 8000, 6, 2, false};
    EXPECT_EQ(control.Values(), expected);
}

}  // namespace
