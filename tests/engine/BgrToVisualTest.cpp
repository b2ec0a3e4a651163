// The X11 renderer's picture step: each BGR pixel becomes the same three bytes and a fourth at any width, a
// picture scaled either way keeps its colours where they were, and the last frame can be drawn again at a new size.
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/check/gstharness.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/elements/BgrToVisualElement.h"
#include "engine/GstPtr.h"

namespace {

struct Frame {
    std::vector<std::uint8_t> bytes;
    int stride = 0;
};

Frame Copy(GstBuffer* buffer, GstPad* pad) {
    Frame frame;
    engine::CapsPtr caps(gst_pad_get_current_caps(pad));
    GstVideoInfo info;
    if (caps && gst_video_info_from_caps(&info, caps.get())) frame.stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return frame;
    frame.bytes.assign(map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
    return frame;
}

struct InAndOut {
    Frame in, out;
};

// A frame of noise, width by 2 pixels of BGR with rows padded to 4 bytes, pushed through the filter to BGRx: the
// frame that went in and the one that came out.
InAndOut PushNoise(int width) {
    engine::RegisterBgrToVisualElement();
    const std::string description =
        std::string(engine::kBgrToVisualFactory) + " ! capsfilter caps=video/x-raw,format=BGRx";
    GstHarness* harness = gst_harness_new_parse(description.c_str());
    gst_harness_set_src_caps_str(
        harness, ("video/x-raw,format=BGR,width=" + std::to_string(width) + ",height=2,framerate=25/1").c_str());
    InAndOut frames;
    frames.in.stride = GST_ROUND_UP_4(width * 3);
    frames.in.bytes.resize(std::size_t(frames.in.stride) * 2);
    std::mt19937 noise(width);
    for (auto& byte : frames.in.bytes) byte = std::uint8_t(noise());
    GstBuffer* in = gst_buffer_new_allocate(nullptr, frames.in.bytes.size(), nullptr);
    gst_buffer_fill(in, 0, frames.in.bytes.data(), frames.in.bytes.size());
    EXPECT_EQ(gst_harness_push(harness, in), GST_FLOW_OK);
    engine::BufferPtr out(gst_harness_try_pull(harness));
    frames.out = Copy(out.get(), harness->sinkpad);
    gst_harness_teardown(harness);
    return frames;
}

class BgrToVisualWidths : public ::testing::TestWithParam<int> {};

TEST_P(BgrToVisualWidths, KeepsBlueGreenRedOfEveryPixel) {
    const int width = GetParam();
    const auto [in, out] = PushNoise(width);
    ASSERT_EQ(in.bytes.size(), std::size_t(in.stride) * 2);
    ASSERT_EQ(out.bytes.size(), std::size_t(out.stride) * 2);
    ASSERT_GE(out.stride, 4 * width);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out.bytes[std::size_t(y * out.stride + 4 * x + c)],
                          in.bytes[std::size_t(y * in.stride + 3 * x + c)])
                    << "x " << x << " y " << y << " byte " << c;
}

// 4 wide leaves no row padding, so the last pixel's word would run past the frame; 5 and 321 pad.
INSTANTIATE_TEST_SUITE_P(Widths, BgrToVisualWidths, ::testing::Values(1, 4, 5, 321),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Width" + std::to_string(info.param);
                         });

// Left half red, right half blue, top-down BGR rows of width*3 bytes.
engine::BufferPtr HalvesFrame(int width, int height) {
    const int stride = GST_ROUND_UP_4(width * 3);
    engine::BufferPtr buffer(gst_buffer_new_allocate(nullptr, gsize(stride) * gsize(height), nullptr));
    GstMapInfo map;
    gst_buffer_map(buffer.get(), &map, GST_MAP_WRITE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = map.data + y * stride + 3 * x;
            pixel[0] = x < width / 2 ? 0 : 255;  // blue
            pixel[1] = 0;
            pixel[2] = x < width / 2 ? 255 : 0;  // red
        }
    gst_buffer_unmap(buffer.get(), &map);
    return buffer;
}

std::string Caps(const char* format, int width, int height) {
    return std::string("video/x-raw,format=") + format + ",width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + ",framerate=25/1,pixel-aspect-ratio=1/1";
}

// Away from the seam in the middle, every BGRx pixel is the half's colour (the filter may round 2 levels off).
void ExpectHalves(GstBuffer* buffer, int width, int height, const std::string& what) {
    GstVideoInfo info;
    engine::CapsPtr caps(gst_caps_from_string(Caps("BGRx", width, height).c_str()));
    ASSERT_TRUE(gst_video_info_from_caps(&info, caps.get()));
    engine::MappedVideoFrame frame(info, buffer);
    ASSERT_TRUE(frame.IsMapped()) << what;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (std::abs(2 * x + 1 - width) <= width / 4) continue;
            const guint8* pixel = frame.Plane() + y * frame.Stride() + 4 * x;
            const bool left = x < width / 2;
            ASSERT_NEAR(pixel[0], left ? 0 : 255, 2) << what << " blue at " << x << "," << y;
            ASSERT_EQ(pixel[1], 0) << what << " green at " << x << "," << y;
            ASSERT_NEAR(pixel[2], left ? 255 : 0, 2) << what << " red at " << x << "," << y;
        }
}

struct ScaleCase {
    int inWidth, inHeight, outWidth, outHeight;
};

class BgrToVisualSizes : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(BgrToVisualSizes, ScalesToTheSizeDownstreamAsksKeepingThePicture) {
    const ScaleCase c = GetParam();
    engine::RegisterBgrToVisualElement();
    const std::string description =
        std::string(engine::kBgrToVisualFactory) +
        " name=scaler n-threads=2 ! capsfilter caps=" + Caps("BGRx", c.outWidth, c.outHeight);
    GstHarness* harness = gst_harness_new_parse(description.c_str());
    gst_harness_set_src_caps_str(harness, Caps("BGR", c.inWidth, c.inHeight).c_str());
    ASSERT_EQ(gst_harness_push(harness, HalvesFrame(c.inWidth, c.inHeight).release()), GST_FLOW_OK);
    engine::BufferPtr out(gst_harness_pull(harness));
    ASSERT_TRUE(out);
    ExpectHalves(out.get(), c.outWidth, c.outHeight, "scaled");

    // Drawn again at another size, as the window's resize while paused asks: the same picture, at that size.
    engine::ElementPtr element(gst_bin_get_by_name(GST_BIN(harness->element), "scaler"));
    GstBuffer* again = nullptr;
    GstCaps* againCaps = nullptr;
    const bool rendered = engine::RenderLastFrameAgain(element.get(), c.inHeight + 7, c.inWidth, &again, &againCaps);
    ASSERT_TRUE(rendered);
    engine::BufferPtr ownedAgain(again);
    engine::CapsPtr ownedCaps(againCaps);
    GstVideoInfo info;
    ASSERT_TRUE(gst_video_info_from_caps(&info, againCaps));
    EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), c.inHeight + 7);
    EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&info), c.inWidth);
    EXPECT_EQ(GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_FORMAT_BGRx);
    ExpectHalves(again, c.inHeight + 7, c.inWidth, "drawn again");
    gst_harness_teardown(harness);
}

// Enlarged (bilinear), shrunk (box), each by odd factors, and one side up while the other goes down.
INSTANTIATE_TEST_SUITE_P(Sizes, BgrToVisualSizes,
                         ::testing::Values(ScaleCase{64, 36, 160, 90}, ScaleCase{320, 180, 75, 41},
                                           ScaleCase{1280, 720, 1920, 1080}, ScaleCase{1920, 1080, 500, 281},
                                           ScaleCase{100, 100, 300, 40}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             const ScaleCase& c = info.param;
                             return std::to_string(c.inWidth) + "x" + std::to_string(c.inHeight) + "To" +
                                    std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight);
                         });

}  // namespace
