#include "video/Letterbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct LetterboxCase {
    int width, height, aspectX, aspectY;
    video::VideoRectangle expected;
};

// "800x600At16x9"; a negative side reads "minus5".
template <typename Case>
std::string SizeAndAspect(const ::testing::TestParamInfo<Case>& info) {
    const auto number = [](int value) { return (value < 0 ? "minus" : "") + std::to_string(std::abs(value)); };
    const Case& c = info.param;
    return number(c.width) + "x" + number(c.height) + "At" + number(c.aspectX) + "x" + number(c.aspectY);
}

class LetterboxTable : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTable, PlacesThePictureWhereTheRuleSays) {
    const auto& c = GetParam();
    const auto rectangle = video::LetterboxRectangle(c.width, c.height, c.aspectX, c.aspectY);
    ASSERT_TRUE(rectangle.has_value());
    EXPECT_EQ(*rectangle, c.expected) << c.width << "x" << c.height << " at " << c.aspectX << ":" << c.aspectY
                                      << " gave (" << rectangle->left << "," << rectangle->top << ")-("
                                      << rectangle->right << "," << rectangle->bottom << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetterboxTable,
    ::testing::Values(LetterboxCase{800, 600, 16, 9, {0, 75, 800, 525}},     // bars above and below
                      LetterboxCase{800, 450, 4, 3, {100, 0, 700, 450}},     // bars left and right
                      LetterboxCase{640, 480, 4, 3, {0, 0, 640, 480}},       // a tie takes the full height
                      LetterboxCase{101, 50, 1, 1, {25, 0, 75, 50}},         // odd spare pixel: right bar
                      LetterboxCase{100, 100, 3, 2, {0, 16, 100, 83}},       // 66.67 rounds to 67
                      LetterboxCase{5, 10, 2, 1, {0, 3, 5, 6}},              // 2.5 rounds up to 3
                      LetterboxCase{1920, 1080, 16, 9, {0, 0, 1920, 1080}},  // exact fit
                      // A huge aspect ratio needs the 64-bit product: 40000 * 70000 overflows 32 bits.
                      LetterboxCase{40000, 70000, 40000, 70000, {0, 0, 40000, 70000}}),
    SizeAndAspect<LetterboxCase>);

struct EmptyCase {
    int width, height, aspectX, aspectY;
};

class NoRectangle : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(NoRectangle, ForAZeroSideNeverDividing) {
    const auto& c = GetParam();
    EXPECT_FALSE(video::LetterboxRectangle(c.width, c.height, c.aspectX, c.aspectY).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRectangle,
                         ::testing::Values(EmptyCase{0, 600, 16, 9}, EmptyCase{800, 0, 16, 9},
                                           EmptyCase{800, 600, 0, 9}, EmptyCase{800, 600, 16, 0}, EmptyCase{0, 0, 0, 0},
                                           EmptyCase{-5, 10, 1, 1}),
                         SizeAndAspect<EmptyCase>);

TEST(MulDiv, RoundsHalvesAwayFromZeroFromTheExactProduct) {
    EXPECT_EQ(video::MulDiv(5, 1, 2), 3);
    EXPECT_EQ(video::MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(video::MulDiv(2, 100, 3), 67);
    EXPECT_EQ(video::MulDiv(1, 100, 3), 33);
    EXPECT_EQ(video::MulDiv(INT_MAX, INT_MAX, INT_MAX), INT_MAX);  // the product needs 62 bits
    EXPECT_EQ(video::MulDiv(7, 3, 0), -1);
    EXPECT_EQ(video::MulDiv(INT_MAX, 4, 2), -1);  // does not fit
}

// Device pixels of a logical coordinate as Qt computes them for a child window (qRound of the product).
int DevicePixels(int logical, double scale) {
    return int(std::floor(logical * scale + 0.5));
}

TEST(DeviceCentredSpan, BarsAreEqualWithinADevicePixelAtEveryScale) {
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        for (int areaStart : {0, 7}) {
            const int areaDeviceStart = DevicePixels(areaStart, scale);
            for (int extent = 40; extent <= 1300; extent += 7) {
                // From a few device pixels up: one logical pixel is already two at scale 2.
                for (int picture = 4; picture <= extent; picture += 13) {
                    const auto span = video::DeviceCentredSpan(areaStart, areaDeviceStart, extent, picture, scale);
                    const int before = DevicePixels(areaStart + span.start, scale) - areaDeviceStart;
                    const int length = DevicePixels(span.length, scale);
                    const int after = extent - before - length;
                    SCOPED_TRACE(::testing::Message()
                                 << "scale " << scale << ", area at " << areaStart << ", " << picture << " of "
                                 << extent << ": bars " << before << " and " << after << " around " << length);
                    ASSERT_GE(before, 0);
                    ASSERT_GE(after, 0);
                    EXPECT_LE(std::abs(before - after), 1);
                    EXPECT_LE(std::abs(length - picture), int(std::ceil(scale)));
                }
            }
        }
    }
}

TEST(DeviceCentredSpan, AFourToOneClipAtOneAndAHalfIsCentred) {
    // A client area of 500x294 logical pixels is 750x441 device pixels; the picture 750x188 (4:1).
    const auto device = video::LetterboxRectangle(750, 441, 4, 1);
    ASSERT_TRUE(device.has_value());
    const auto span = video::DeviceCentredSpan(0, 0, 441, device->bottom - device->top, 1.5);
    const int top = DevicePixels(span.start, 1.5);
    const int bottom = 441 - top - DevicePixels(span.length, 1.5);
    EXPECT_LE(std::abs(top - bottom), 1) << top << " and " << bottom;
    // At scale 1 the span is the letterbox rule's own.
    EXPECT_EQ(video::DeviceCentredSpan(0, 0, 294, 125, 1.0), (video::Span{84, 125}));
}

}  // namespace
