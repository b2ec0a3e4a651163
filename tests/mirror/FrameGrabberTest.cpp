// The frame-grabbing filter on the real engine: generated 321x241 video through it, frame by frame.
#include <gtest/gtest.h>

#include <gst/check/gstharness.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MirrorMedia.h"
#include "engine/graph/EngineGraph.h"
#include "engine/elements/FrameGrabber.h"
#include "engine/GstPtr.h"

namespace {

using namespace std::chrono_literals;
using mirror_test::Rgb;

struct SeenFrames {
    std::mutex mutex;
    int count = 0;
    long length = 0;
    Rgb firstPixel{};
    Rgb lastPixel{};
    double lastStart = -1;
    std::optional<engine::MediaTypeRecord> type;
};

engine::FrameCallback Recorder(SeenFrames& seen, const engine::FrameGrabber& grabber) {
    return [&seen, grabber](double start, const std::uint8_t* bytes, long length, const engine::MediaTypeRecord& told) {
        EXPECT_EQ(grabber.ConnectedType(), told) << "the frame's type is its connection's";
        auto type = told;
        std::lock_guard hold(seen.mutex);
        ++seen.count;
        seen.length = length;
        seen.firstPixel = {bytes[2], bytes[1], bytes[0]};
        seen.lastPixel = {bytes[length - 2], bytes[length - 3], bytes[length - 4]};  // before the row's padding byte
        seen.lastStart = start;
        seen.type = std::move(type);
    };
}

// videotestsrc (I420, as decoders give it) ! videoconvert ! BGR, pushed frame by frame into the filter alone;
// returns what each push returned.
std::vector<GstFlowReturn> PlayThrough(const engine::FrameGrabber& grabber, Rgb colour, int frames) {
    char argb[16];
    std::snprintf(argb, sizeof argb, "0xFF%02X%02X%02X", colour.red, colour.green, colour.blue);
    const std::string source = "videotestsrc pattern=solid-color foreground-color=" + std::string(argb) +
                               " ! video/x-raw,format=I420,width=321,height=241,framerate=25/1 ! videoconvert"
                               " ! capsfilter caps=video/x-raw,format=BGR";
    GstHarness* harness = gst_harness_new_with_element(grabber.AsFilter().get(), "sink", "src");
    gst_harness_add_src_parse(harness, source.c_str(), FALSE);
    std::vector<GstFlowReturn> pushed;
    for (int i = 0; i < frames; ++i) pushed.push_back(gst_harness_push_from_src(harness));
    // Torn down, the filter is stopped and unlinked, as when its graph is cleared.
    gst_harness_teardown(harness);
    return pushed;
}

TEST(FrameGrabber, EveryFrameOfA321WideVideoReachesTheCallbackWithItsSizeAndColour) {
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    SeenFrames seen;
    grabber->SetBufferCallback(Recorder(seen, *grabber));
    const Rgb colour{0x20, 0x40, 0xC0};
    EXPECT_EQ(PlayThrough(*grabber, colour, 6), std::vector<GstFlowReturn>(6, GST_FLOW_OK));

    EXPECT_EQ(seen.count, 6);
    EXPECT_EQ(seen.length, 964 * 241);
    EXPECT_TRUE(mirror_test::Near(seen.firstPixel, colour, 4));
    EXPECT_TRUE(mirror_test::Near(seen.lastPixel, colour, 4));
    EXPECT_NEAR(seen.lastStart, 5 / 25.0, 1e-6);
    ASSERT_TRUE(seen.type);
    EXPECT_TRUE(engine::AdmitsRgb24Video(*seen.type));
    const auto header = engine::ReadBitmapHeader(seen.type->format);
    EXPECT_EQ(header.width, 321);
    EXPECT_EQ(header.height, -241);
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.sizeImage, 964u * 241u);
    EXPECT_FALSE(grabber->ConnectedType()) << "unlinked again, the filter has no input type";
}

TEST(FrameGrabber, OnlyPackedBgrCanConnect) {
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    engine::PadPtr input(gst_element_get_static_pad(grabber->AsFilter().get(), "sink"));
    engine::PadPtr output(gst_element_get_static_pad(grabber->AsFilter().get(), "src"));
    ASSERT_TRUE(input && output);
    engine::CapsPtr accepted(gst_pad_query_caps(input.get(), nullptr));
    engine::CapsPtr bgr(gst_caps_from_string("video/x-raw,format=BGR"));
    engine::CapsPtr i420(gst_caps_from_string("video/x-raw,format=I420"));
    engine::CapsPtr rgb(gst_caps_from_string("video/x-raw,format=RGB"));
    EXPECT_TRUE(gst_caps_can_intersect(accepted.get(), bgr.get()));
    EXPECT_FALSE(gst_caps_can_intersect(accepted.get(), i420.get()));
    EXPECT_FALSE(gst_caps_can_intersect(accepted.get(), rgb.get()));
}

TEST(FrameGrabber, AnAcceptedTypeOtherThanRgb24VideoAdmitsNothing) {
    const std::pair<const char*, engine::Guid engine::MediaTypeRecord::*> fields[] = {
        {"major type", &engine::MediaTypeRecord::majorType},
        {"subtype", &engine::MediaTypeRecord::subtype},
        {"format type", &engine::MediaTypeRecord::formatType}};
    for (const auto& [name, field] : fields) {
        auto grabber = engine::FrameGrabber::Make();
        ASSERT_TRUE(grabber);
        engine::MediaTypeRecord other;
        (other.*field).data1 ^= 0x1;
        grabber->SetAcceptedType(other);
        engine::PadPtr input(gst_element_get_static_pad(grabber->AsFilter().get(), "sink"));
        engine::CapsPtr accepted(gst_pad_query_caps(input.get(), nullptr));
        EXPECT_TRUE(gst_caps_is_empty(accepted.get())) << name;
    }
}

TEST(FrameGrabber, RetainsTheLatestFrameOnlyWhenAsked) {
    for (bool retain : {false, true}) {
        auto grabber = engine::FrameGrabber::Make();
        ASSERT_TRUE(grabber);
        std::size_t retainedDuringPlay = 0;
        grabber->SetRetainLatest(retain);
        grabber->SetBufferCallback(
            [&](double, const std::uint8_t*, long, const auto&) { retainedDuringPlay = grabber->RetainedFrameSize(); });
        EXPECT_EQ(PlayThrough(*grabber, {0, 0, 0}, 2), std::vector<GstFlowReturn>(2, GST_FLOW_OK));
        EXPECT_EQ(retainedDuringPlay, retain ? 964u * 241u : 0u);
    }
}

TEST(FrameGrabber, OneShotEndsTheStreamAfterOneFrame) {
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    SeenFrames seen;
    grabber->SetOneShot(true);
    grabber->SetBufferCallback(Recorder(seen, *grabber));
    const auto pushed = PlayThrough(*grabber, {10, 20, 30}, 5);
    EXPECT_EQ(seen.count, 1);
    ASSERT_EQ(pushed.size(), 5u);
    EXPECT_EQ(pushed[0], GST_FLOW_OK);
    for (std::size_t i = 1; i < pushed.size(); ++i) EXPECT_EQ(pushed[i], GST_FLOW_EOS) << "frame " << i;
}

// In an engine graph: the render routes the video through the filter, and nothing passes while stopped.
TEST(FrameGrabber, InAnEngineGraphFramesPassOnlyOnceItRuns) {
    const Rgb colour{0xE0, 0x30, 0x30};
    const std::string clip = mirror_test::SolidClip("red", colour);
    auto graph = engine::EngineGraph::Create();
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    SeenFrames seen;
    grabber->SetBufferCallback(Recorder(seen, *grabber));
    graph->AddFilter(grabber->AsFilter(), "SampleGrabber");
    ASSERT_EQ(graph->RenderFile(clip), 0);
    EXPECT_TRUE(grabber->AsFilter().IsConnected());

    // Stopped: a rendered graph holds its data back. The wait gives a leak a chance to show.
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard hold(seen.mutex);
        EXPECT_EQ(seen.count, 0);
    }
    ASSERT_TRUE(engine::Succeeded(graph->Run()));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto framesSeen = [&] {
        std::lock_guard hold(seen.mutex);
        return seen.count;
    };
    while (framesSeen() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::lock_guard hold(seen.mutex);
    EXPECT_EQ(seen.count, 10);
    EXPECT_EQ(seen.length, 964 * 241);
    EXPECT_TRUE(mirror_test::Near(seen.firstPixel, colour));
}

// Playing, a frame reaches the mirror when the renderer is about to show it, not one frame ahead of it (nor,
// the first, as soon as it is decoded): no frame is lent earlier than its running time less a short lead.
TEST(FrameGrabber, InAPlayingGraphEachFrameIsLentAtItsTime) {
    const std::string clip = mirror_test::SolidClip("red", {0xE0, 0x30, 0x30});
    auto graph = engine::EngineGraph::Create();
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    std::mutex mutex;
    std::vector<double> earliness;  // seconds each frame was lent before its time on the graph's clock
    int lentBeforeThePlay = 0;      // frames lent while the graph still aimed at pause: before any clock time
    GstElement* pipeline = graph->get();
    grabber->SetBufferCallback([&](double start, const std::uint8_t*, long, const engine::MediaTypeRecord&) {
        engine::ClockPtr clock(gst_pipeline_get_clock(GST_PIPELINE(pipeline)));
        const GstClockTime now = gst_clock_get_time(clock.get());
        const double running = double(GST_CLOCK_DIFF(gst_element_get_base_time(pipeline), now)) / GST_SECOND;
        GST_OBJECT_LOCK(pipeline);
        const bool aimsAtPlay = GST_STATE_TARGET(pipeline) == GST_STATE_PLAYING;
        GST_OBJECT_UNLOCK(pipeline);
        std::lock_guard hold(mutex);
        earliness.push_back(start - running);
        if (!aimsAtPlay) ++lentBeforeThePlay;
    });
    graph->AddFilter(grabber->AsFilter(), "SampleGrabber");
    ASSERT_EQ(graph->RenderFile(clip), 0);
    ASSERT_TRUE(engine::Succeeded(graph->Run()));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto lent = [&] {
        std::lock_guard hold(mutex);
        return earliness.size();
    };
    while (lent() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::lock_guard hold(mutex);
    ASSERT_EQ(earliness.size(), 10u);
    EXPECT_EQ(lentBeforeThePlay, 0);
    // The tap lends 10 ms ahead, for the main window's own steps; a frame period is 40 ms. Later is no fault.
    for (std::size_t frame = 0; frame < earliness.size(); ++frame)
        EXPECT_LT(earliness[frame], 0.015) << "frame " << frame;
}

}  // namespace
