// The frame-grabbing filter on the real engine: generated 321x241 video through it, frame by frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "MirrorMedia.h"
#include "engine/EngineGraph.h"
#include "engine/FrameGrabber.h"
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
    return [&seen, grabber](double start, const std::uint8_t* bytes, long length) {
        auto type = grabber.ConnectedType();
        std::lock_guard hold(seen.mutex);
        ++seen.count;
        seen.length = length;
        seen.firstPixel = {bytes[2], bytes[1], bytes[0]};
        seen.lastPixel = {bytes[length - 2], bytes[length - 3], bytes[length - 4]};  // before the row's padding byte
        seen.lastStart = start;
        seen.type = std::move(type);
    };
}

// videotestsrc (I420, as decoders give it) ! videoconvert ! BGR ! grabber ! fakesink, played to its end.
void PlayThrough(const engine::FrameGrabber& grabber, Rgb colour, int frames) {
    engine::ElementPtr pipeline(engine::AdoptObject(gst_pipeline_new(nullptr)));
    char argb[16];
    std::snprintf(argb, sizeof argb, "0xFF%02X%02X%02X", colour.red, colour.green, colour.blue);
    const std::string description = "videotestsrc num-buffers=" + std::to_string(frames) +
                                    " pattern=solid-color foreground-color=" + argb +
                                    " ! video/x-raw,format=I420,width=321,height=241,framerate=25/1 ! videoconvert"
                                    " ! capsfilter caps=video/x-raw,format=BGR";
    GError* error = nullptr;
    GstElement* source = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    engine::ErrorPtr owned(error);
    ASSERT_NE(source, nullptr) << (error ? error->message : "");
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, grabber.AsFilter().get(), sink, nullptr);
    ASSERT_TRUE(gst_element_link_many(source, grabber.AsFilter().get(), sink, nullptr));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    engine::BusPtr bus(gst_element_get_bus(pipeline.get()));
    engine::MessagePtr message(gst_bus_timed_pop_filtered(bus.get(), 20 * GST_SECOND,
                                                         GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(message.get()), GST_MESSAGE_EOS);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline.get()), grabber.AsFilter().get());
}

TEST(FrameGrabber, EveryFrameOfA321WideVideoReachesTheCallbackWithItsSizeAndColour) {
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    SeenFrames seen;
    grabber->SetBufferCallback(Recorder(seen, *grabber));
    const Rgb colour{0x20, 0x40, 0xC0};
    PlayThrough(*grabber, colour, 6);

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
        grabber->SetBufferCallback([&](double, const std::uint8_t*, long) { retainedDuringPlay = grabber->RetainedFrameSize(); });
        PlayThrough(*grabber, {0, 0, 0}, 2);
        EXPECT_EQ(retainedDuringPlay, retain ? 964u * 241u : 0u);
    }
}

TEST(FrameGrabber, OneShotEndsTheStreamAfterOneFrame) {
    auto grabber = engine::FrameGrabber::Make();
    ASSERT_TRUE(grabber);
    SeenFrames seen;
    grabber->SetOneShot(true);
    grabber->SetBufferCallback(Recorder(seen, *grabber));
    PlayThrough(*grabber, {10, 20, 30}, 5);
    EXPECT_EQ(seen.count, 1);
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
    auto framesSeen = [&] { std::lock_guard hold(seen.mutex); return seen.count; };
    while (framesSeen() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::lock_guard hold(seen.mutex);
    EXPECT_EQ(seen.count, 10);
    EXPECT_EQ(seen.length, 964 * 241);
    EXPECT_TRUE(mirror_test::Near(seen.firstPixel, colour));
}

} // namespace
