// Destroying a graph in any state releases it at once, with no provider callback afterwards.
#include "GraphProbes.h"
#include "StreamingThreadWatch.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine_test;
using namespace std::chrono_literals;

TEST(Teardown, DestroyingAPlayingGraphStopsEveryProviderCallback) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    ASSERT_EQ(provided.graph->Run(), result::Ok);
    ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames >= 3; }));
    provided.graph.reset();
    const int atDestruction = provided.counter->frames;
    PumpFor(200ms);
    EXPECT_EQ(provided.counter->frames, atDestruction);
    // The provider still owns its filter, out of every state.
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(provided.tap.get(), &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);
    EXPECT_EQ(GST_OBJECT_PARENT(provided.tap.get()), nullptr);
}

TEST(Teardown, DestroyingInEveryStateAndAfterFailures) {
    const char* files[] = {"h264-aac.mp4", "audio-only.ogg", "partial.mkv", "truncated.mp4", "no-such-file.mp4"};
    for (const char* file : files) {
        for (int step = 0; step < 3; ++step) {
            auto provided = MakeProvidedGraph();
            provided.graph->RenderFile(MediaPath(file), 2s);
            if (step == 1) provided.graph->Pause();
            if (step == 2) provided.graph->Run();
            provided.graph.reset();
            const int frames = provided.counter->frames;
            PumpFor(20ms);
            EXPECT_EQ(provided.counter->frames, frames) << file << " " << step;
        }
    }
}

namespace {

// Made before the first graph of the test process, so it sees every streaming thread enter.
test_support::StreamingThreadWatch& Watch() {
    static test_support::StreamingThreadWatch watch;
    return watch;
}

// An element that refuses its first step down from PAUSED, as a faulty decoder may. It is flagged
// a sink, so a bin takes it down before the elements upstream of it.
struct StubbornElement {
    GstElement parent;
    gboolean refused;
};
struct StubbornElementClass {
    GstElementClass parent;
};

GstStateChangeReturn RefuseFirstStop(GstElement* element, GstStateChange transition) {
    auto* self = reinterpret_cast<StubbornElement*>(element);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && !self->refused) {
        self->refused = TRUE;
        return GST_STATE_CHANGE_FAILURE;
    }
    return GST_ELEMENT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(element)))->change_state(element, transition);
}

GstElement* MakeStubbornElement() {
    static const GType type = g_type_register_static_simple(
        GST_TYPE_ELEMENT, "BivoraTestStubbornElement", sizeof(StubbornElementClass),
        [](gpointer klass, gpointer) { GST_ELEMENT_CLASS(klass)->change_state = &RefuseFirstStop; },
        sizeof(StubbornElement), nullptr, GTypeFlags(0));
    GstElement* element = GST_ELEMENT(g_object_new(type, nullptr));
    GST_OBJECT_FLAG_SET(element, GST_ELEMENT_FLAG_SINK);
    return element;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
}

}  // namespace

TEST(Teardown, NoStreamingThreadOutlivesTheGraph) {
    Watch();
    // Demuxers' and typefind's pull tasks, multiqueue, decoders' own tasks, the audio ring buffer;
    // damaged files stop their tasks on errors of their own.
    const char* files[] = {"h264-aac.mp4",   "vp9-vorbis.webm", "theora-vorbis.ogg",    "mpeg4-mp3.avi",
                           "audio-only.ogg", "partial.mkv",     "truncated.mp4",        "corrupt.mp4",
                           "text.mp4",       "gbs-header.bin",  "vorbis-huge-rate.webm"};
    for (const char* file : files) {
        for (int step = 0; step < 3; ++step) {
            ASSERT_EQ(Watch().ThreadsInside(), std::vector<std::string>{}) << "before " << file;
            auto provided = MakeProvidedGraph();
            const HResult rendered = provided.graph->RenderFile(MediaPath(file), 2s);
            if (step == 1) provided.graph->Pause();
            if (step == 2) provided.graph->Run();
            PumpFor(step == 0 ? 0ms : 100ms);
            if (Succeeded(rendered)) {
                EXPECT_FALSE(Watch().ThreadsInside().empty())
                    << file << ": the watch sees no thread of a rendered graph";
            }
            provided.graph.reset();
            const auto left = Watch().ThreadsInside();
            EXPECT_TRUE(left.empty()) << file << " step " << step << ": " << Listed(left);
        }
    }
}

// Left to the bin, the rest would keep its state: streaming threads running on, or a teardown that
// waits for ever on a stream lock that a thread in a prerolling sink holds.
TEST(Teardown, AnElementRefusingToStopLeavesNoOtherThreadRunning) {
    Watch();
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    GstElement* stubborn = MakeStubbornElement();
    ASSERT_TRUE(gst_bin_add(GST_BIN(provided.graph->get()), stubborn));
    gst_element_sync_state_with_parent(stubborn);
    ASSERT_EQ(provided.graph->Run(), result::Ok);
    ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames >= 2; }));
    provided.graph.reset();
    const auto left = Watch().ThreadsInside();
    EXPECT_TRUE(left.empty()) << Listed(left);
}
