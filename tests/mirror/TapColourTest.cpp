// Colours at the frame tap through the real engine: encoded clips in each matrix and range, decoded, converted
// and read back where the mirror copies them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GraphLookup.h"
#include "MirrorMedia.h"
#include "engine/graph/EngineGraph.h"
#include "engine/elements/FrameGrabber.h"
#include "engine/GstPtr.h"

#include <gst/video/video-color.h>

namespace {

using namespace std::chrono_literals;
using mirror_test::Rgb;

struct ColourCase {
    const char* name;
    Rgb colour;
    int width, height;
    const char* raw;      // what the encoder is told: format and range:matrix:transfer:primaries (1 full, 2 limited)
    const char* encoder;  // and its muxer
    const char* extension;
};

// A clip of one colour made with GStreamer's encoders, the colour converted to YUV in the stated colorimetry by
// videoconvert (videotestsrc's own YUV ignores the range it is asked for).
std::string EncodedClip(const ColourCase& c) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("bivora-colour-" + std::to_string(getpid()) + "-" + c.name + "." + c.extension);
    char argb[16];
    std::snprintf(argb, sizeof argb, "0xFF%02X%02X%02X", c.colour.red, c.colour.green, c.colour.blue);
    const std::string command =
        "gst-launch-1.0 -q videotestsrc num-buffers=10 pattern=solid-color foreground-color=" + std::string(argb) +
        " ! video/x-raw,format=BGRx,width=" + std::to_string(c.width) + ",height=" + std::to_string(c.height) +
        ",framerate=25/1 ! videoconvert ! video/x-raw," + c.raw + " ! " + c.encoder +
        " ! filesink location=" + path.string() + " > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return path.string();
}

// What reached the tap while a clip played: frames, the pixels asked for in the last one, and what the converter
// in front of it was given.
struct Tapped {
    int frames = 0;
    std::vector<Rgb> pixels;
    std::string converterInput;  // its input caps
    int width = 0, height = 0;   // of its output, the frame at the tap
};

struct Point {
    int x, y;
};

// Plays the clip through the real engine to the frame tap, reading the points of frames width x height.
Tapped PlayToTheTap(const std::string& clip, int width, int height, const std::vector<Point>& points, int frames) {
    Tapped tapped;
    auto graph = engine::EngineGraph::Create();
    auto grabber = engine::FrameGrabber::Make();
    EXPECT_TRUE(grabber);
    if (!grabber) return tapped;
    std::mutex mutex;
    const long stride = (3L * width + 3) & ~3L;
    grabber->SetBufferCallback([&](double, const std::uint8_t* bytes, long length, const engine::MediaTypeRecord&) {
        std::vector<Rgb> read;
        for (const auto& point : points) {
            const long at = point.y * stride + 3L * point.x;
            if (at + 2 >= length) return;
            read.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
        }
        std::lock_guard hold(mutex);
        ++tapped.frames;
        tapped.pixels = std::move(read);
    });
    graph->AddFilter(grabber->AsFilter(), "SampleGrabber");
    EXPECT_EQ(graph->RenderFile(clip), 0) << clip;
    EXPECT_TRUE(engine::Succeeded(graph->Run()));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto framesSeen = [&] {
        std::lock_guard hold(mutex);
        return tapped.frames;
    };
    while (framesSeen() < frames && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (auto converter = engine::FindFilter(*graph, "Video Converter")) {
        engine::PadPtr input(gst_element_get_static_pad(converter->get(), "sink"));
        engine::PadPtr output(gst_element_get_static_pad(converter->get(), "src"));
        engine::CapsPtr given(gst_pad_get_current_caps(input.get()));
        engine::CapsPtr made(gst_pad_get_current_caps(output.get()));
        if (given) tapped.converterInput = engine::GCharPtr(gst_caps_to_string(given.get())).get();
        if (made) {
            gst_structure_get_int(gst_caps_get_structure(made.get(), 0), "width", &tapped.width);
            gst_structure_get_int(gst_caps_get_structure(made.get(), 0), "height", &tapped.height);
        }
    }
    graph.reset();
    std::lock_guard hold(mutex);
    return tapped;
}

std::string Describe(Rgb colour) {
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," + std::to_string(colour.blue);
}

class TapColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TapColours, TheTapSeesTheColourThatWasEncoded) {
    const auto& c = GetParam();
    const std::string clip = EncodedClip(c);
    ASSERT_FALSE(clip.empty()) << "could not make " << c.name;
    const Tapped tapped = PlayToTheTap(clip, c.width, c.height, {{c.width / 2, c.height / 2}}, 10);
    std::filesystem::remove(clip);
    ASSERT_EQ(tapped.frames, 10);
    ASSERT_EQ(tapped.pixels.size(), 1u);
    EXPECT_TRUE(mirror_test::Near(tapped.pixels[0], c.colour, 3))
        << c.name << ": " << Describe(tapped.pixels[0]) << " for " << Describe(c.colour);
}

// 75 % grey shows a wrong range (201 for 191 when full range is read as limited); the saturated colours a wrong
// matrix. Full range in MP4 is x264's yuvj420p, whose range the MP4 demuxer misreports.
constexpr const char* kH264Mp4 = "x264enc speed-preset=ultrafast ! h264parse ! mp4mux";
constexpr const char* kH264Mkv = "x264enc speed-preset=ultrafast ! h264parse ! matroskamux";
constexpr const char* k601 = "format=I420,colorimetry=2:4:0:0";
constexpr const char* k601Full = "format=I420,colorimetry=1:4:0:0";
constexpr const char* k709 = "format=I420,colorimetry=2:3:5:1";
constexpr const char* k709Full = "format=I420,colorimetry=1:3:5:1";
constexpr Rgb kGrey{191, 191, 191};
constexpr Rgb kBlue{32, 64, 192};
INSTANTIATE_TEST_SUITE_P(
    MatricesRanges, TapColours,
    ::testing::Values(ColourCase{"grey601", kGrey, 640, 360, k601, kH264Mp4, "mp4"},
                      ColourCase{"grey601full", kGrey, 640, 360, k601Full, kH264Mp4, "mp4"},
                      ColourCase{"blue601", kBlue, 640, 360, k601, kH264Mp4, "mp4"},
                      ColourCase{"blue601full", kBlue, 640, 360, k601Full, kH264Mkv, "mkv"},
                      ColourCase{"grey709", kGrey, 1280, 720, k709, kH264Mp4, "mp4"},
                      ColourCase{"blue709", kBlue, 1280, 720, k709, kH264Mp4, "mp4"},
                      ColourCase{"yellow709", {192, 192, 16}, 1280, 720, k709, kH264Mkv, "mkv"},
                      ColourCase{"blue709full", kBlue, 1280, 720, k709Full, kH264Mp4, "mp4"},
                      ColourCase{"grey709full", kGrey, 1280, 720, k709Full, kH264Mkv, "mkv"},
                      ColourCase{"blue709tenBit", kBlue, 640, 360, "format=I420_10LE,colorimetry=bt709",
                                 "x265enc speed-preset=ultrafast ! h265parse ! matroskamux", "mkv"},
                      ColourCase{"orangeVp8", {255, 128, 0}, 320, 240, k601, "vp8enc deadline=1 ! webmmux", "webm"}),
    [](const auto& info) { return std::string(info.param.name); });

// Clips made by ffmpeg as a user's files are: 75 % grey with a 75 % green box in the middle (see
// make-ffmpeg-media), in each depth, layout, matrix and range, one turned a quarter. Each row says what the
// converter in front of the tap must be given (the layout, and the matrix and range stated in its caps, none left
// open) and the frame it hands on. A range read wrongly puts grey at 202, BT.709 weights on BT.601 data put
// green at 159.
struct FieldsCase {
    const char* file;
    const char* converterLayout;
    GstVideoColorMatrix matrix;
    GstVideoColorRange range;
    int width = 640, height = 360;
};

class TapFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(TapFields, GreyAndGreenReachTheTapAt191) {
    const auto& c = GetParam();
    const std::string clip = mirror_test::FfmpegClip(c.file);
    const Point green{c.width / 2, c.height / 2}, grey{c.width / 8, c.height / 2};
    const Tapped tapped = PlayToTheTap(clip, c.width, c.height, {grey, green}, 10);
    ASSERT_EQ(tapped.frames, 10) << c.file;
    EXPECT_EQ(tapped.width, c.width);
    EXPECT_EQ(tapped.height, c.height);

    engine::CapsPtr given(gst_caps_from_string(tapped.converterInput.c_str()));
    ASSERT_TRUE(given && gst_caps_get_size(given.get()) == 1) << tapped.converterInput;
    const GstStructure* format = gst_caps_get_structure(given.get(), 0);
    EXPECT_STREQ(gst_structure_get_string(format, "format"), c.converterLayout) << tapped.converterInput;
    GstVideoColorimetry stated{};
    const gchar* colorimetry = gst_structure_get_string(format, "colorimetry");
    ASSERT_TRUE(colorimetry && gst_video_colorimetry_from_string(&stated, colorimetry)) << tapped.converterInput;
    EXPECT_EQ(stated.matrix, c.matrix) << colorimetry;
    EXPECT_EQ(stated.range, c.range) << colorimetry;

    ASSERT_EQ(tapped.pixels.size(), 2u);
    constexpr int kWithin = 4;
    EXPECT_TRUE(mirror_test::Near(tapped.pixels[0], {191, 191, 191}, kWithin)) << "grey " << Describe(tapped.pixels[0]);
    EXPECT_TRUE(mirror_test::Near(tapped.pixels[1], {0, 191, 0}, kWithin)) << "green " << Describe(tapped.pixels[1]);
}

constexpr auto kBt601 = GST_VIDEO_COLOR_MATRIX_BT601;
constexpr auto kBt709 = GST_VIDEO_COLOR_MATRIX_BT709;
constexpr auto kLimited = GST_VIDEO_COLOR_RANGE_16_235;
constexpr auto kFull = GST_VIDEO_COLOR_RANGE_0_255;
INSTANTIATE_TEST_SUITE_P(
    FfmpegFiles, TapFields,
    ::testing::Values(FieldsCase{"colour-limited.mp4", "I420", kBt601, kLimited},
                      FieldsCase{"colour-full.mp4", "I420", kBt601, kFull},
                      FieldsCase{"colour-full.mkv", "I420", kBt601, kFull},
                      FieldsCase{"colour-turned.mp4", "I420", kBt601, kLimited, 360, 640},
                      FieldsCase{"colour-10bit-709.mkv", "I420_10LE", kBt709, kLimited},
                      FieldsCase{"colour-10bit-709-h264.mp4", "I420_10LE", kBt709, kLimited},
                      FieldsCase{"colour-10bit-2020.mkv", "I420_10LE", GST_VIDEO_COLOR_MATRIX_BT2020, kLimited},
                      FieldsCase{"colour-10bit-full.mkv", "I420_10LE", kBt601, kFull},
                      FieldsCase{"colour-422-10bit.mkv", "I422_10LE", kBt709, kLimited},
                      FieldsCase{"colour-444-10bit.mkv", "Y444_10LE", kBt709, kLimited},
                      FieldsCase{"colour-12bit.mkv", "I420_12LE", kBt709, kLimited},
                      // AV1 in IVF, which carries no colour of its own: the sequence header's.
                      FieldsCase{"colour-10bit-709-av1.ivf", "I420_10LE", kBt709, kLimited},
                      FieldsCase{"colour-full-av1.ivf", "I420", kBt601, kFull},
                      // No kernel in libyuv: videoconvert brings it to the nearest layout that has one.
                      FieldsCase{"colour-422-12bit.mkv", "I422_10LE", kBt709, kLimited}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
