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

#include "MirrorMedia.h"
#include "engine/EngineGraph.h"
#include "engine/FrameGrabber.h"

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

struct CentrePixel {
    std::mutex mutex;
    int frames = 0;
    Rgb pixel{};
};

class TapColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TapColours, TheTapSeesTheColourThatWasEncoded) {
    const auto& c = GetParam();
    const std::string clip = EncodedClip(c);
    ASSERT_FALSE(clip.empty()) << "could not make " << c.name;
    auto graph = engine::EngineGraph::Create();
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    CentrePixel seen;
    const long stride = (3L * c.width + 3) & ~3L;
    grabber->SetBufferCallback(
        [&seen, &c, stride](double, const std::uint8_t* bytes, long length, const engine::MediaTypeRecord&) {
            const long at = (c.height / 2) * stride + 3L * (c.width / 2);
            if (at + 2 >= length) return;
            std::lock_guard hold(seen.mutex);
            ++seen.frames;
            seen.pixel = {bytes[at + 2], bytes[at + 1], bytes[at]};
        });
    graph->AddFilter(grabber->AsFilter(), "SampleGrabber");
    ASSERT_EQ(graph->RenderFile(clip), 0);
    ASSERT_TRUE(engine::Succeeded(graph->Run()));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto framesSeen = [&] {
        std::lock_guard hold(seen.mutex);
        return seen.frames;
    };
    while (framesSeen() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    graph.reset();
    std::filesystem::remove(clip);
    std::lock_guard hold(seen.mutex);
    ASSERT_EQ(seen.frames, 10);
    EXPECT_TRUE(mirror_test::Near(seen.pixel, c.colour, 3))
        << c.name << ": " << seen.pixel.red << "," << seen.pixel.green << "," << seen.pixel.blue << " for "
        << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
}

// 75 % grey shows a wrong range (201 for 191 when full range is read as limited); the saturated colours a wrong
// matrix. Full range in MP4 is x264's yuvj420p, whose range the MP4 demuxer misreports. 10-bit goes through
// videoconvert to 8-bit first.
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

}  // namespace
