// Going to play and to pause: which sinks show their prerolled frame, and the latency every sink waits for.
#include <gtest/gtest.h>

#include "engine/GstPtr.h"
#include "engine/graph/PlayStart.h"

namespace {

bool ShowsPreroll(GstElement* sink) {
    gboolean show = FALSE;
    g_object_get(sink, "show-preroll-frame", &show, nullptr);
    return show;
}

// A video sink and an audio output inside bins of their own, as the renderer and autoaudiosink keep them.
struct Graph {
    engine::ElementPtr pipeline = engine::AdoptObject(gst_pipeline_new(nullptr));
    GstElement* video = nullptr;
    GstElement* audio = nullptr;

    explicit Graph(bool withAudio) {
        GstElement* renderer = gst_bin_new("renderer");
        video = gst_element_factory_make("ximagesink", "video");
        gst_bin_add(GST_BIN(renderer), video);
        gst_bin_add(GST_BIN(pipeline.get()), renderer);
        if (!withAudio) return;
        GstElement* output = gst_bin_new("audio output");
        audio = gst_element_factory_make("alsasink", "audio");
        g_object_set(audio, "buffer-time", gint64(150000), nullptr);
        gst_bin_add(GST_BIN(output), audio);
        gst_bin_add(GST_BIN(pipeline.get()), output);
    }
};

TEST(PlayStart, GoingToPlayEverySinkWaitsForTheSoundOutputsStart) {
    Graph graph(true);
    ASSERT_TRUE(graph.video && graph.audio);
    engine::PrepareToPlay(graph.pipeline.get());
    EXPECT_FALSE(ShowsPreroll(graph.video));
    EXPECT_EQ(gst_pipeline_get_latency(GST_PIPELINE(graph.pipeline.get())), 150 * GST_MSECOND);

    engine::PrepareToPause(graph.pipeline.get());
    EXPECT_TRUE(ShowsPreroll(graph.video)) << "a paused graph shows its prerolled frame";
}

TEST(PlayStart, WithoutSoundTheFirstFramesGetTheStartASoundOutputWouldGive) {
    Graph graph(false);
    ASSERT_TRUE(graph.video);
    engine::PrepareToPlay(graph.pipeline.get());
    EXPECT_FALSE(ShowsPreroll(graph.video));
    EXPECT_EQ(gst_pipeline_get_latency(GST_PIPELINE(graph.pipeline.get())), 200 * GST_MSECOND);
}

}  // namespace
