// Attaching and detaching providers and listeners, whichever of them and the graph goes first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "GraphLookup.h"
#include "PlaybackMedia.h"
#include "RecordingParts.h"
#include "playback/GraphAttachment.h"

namespace playback_test {
namespace {

// The journal is cleared just before the detach, so an empty journal afterwards means the provider
// heard neither "removing" nor "removed", although its filter did leave the graph.
TEST(Attachment, ProviderDetachedWhileActiveLeavesTheEngineGraphWithoutBeingCalled) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 0);
    recorded.graph.Play();
    // Taken before the detach, because the parent check below needs the filter itself and the
    // provider may no longer have one to give.
    const engine::Filter tap = *recorded.tap.ProvidedFilter();
    recorded.journal.clear();
    recorded.graph.DetachProvider(recorded.tap);
    EXPECT_TRUE(recorded.journal.empty());
    EXPECT_FALSE(recorded.graph.HasProvider(recorded.tap));
    // In GStreamer an element's parent is the bin that holds it, so null means the filter is in no
    // graph.
    EXPECT_EQ(GST_OBJECT_PARENT(tap.get()), nullptr);
    // Deactivation then concerns only the providers still attached.
    recorded.graph.SetActive(false);
    EXPECT_THAT(recorded.journal, ::testing::ElementsAre("listener activation-changed", "dsVideoWindowex removing",
                                                         "dsVideoWindowex removed"));
}

TEST(Attachment, ProviderAttachedWhileActiveGetsItsFilterIntoTheGraphAtOnce) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    // Declared after the recorded graph and therefore destroyed before it, which is why the test
    // detaches it explicitly at the end.
    RecordingProvider late("Late", RecordingProvider::Kind::Renderer, recorded.journal);
    recorded.journal.clear();
    recorded.graph.AttachProvider(late);
    // The exact list also shows that the two providers already in the graph are not added again
    // and that the listener is not told.
    EXPECT_THAT(recorded.journal, ::testing::ElementsAre("Late adding", "Late added"));
    recorded.graph.SetActive(false);
    recorded.graph.DetachProvider(late);
}

TEST(Attachment, ComponentsGoingBeforeTheGraphDetachThemselves) {
    Journal journal;
    playback::TFilterGraph graph(nullptr);
    {
        RecordingProvider surface("dsVideoWindowex", RecordingProvider::Kind::Renderer, journal);
        playback::TGraphAttachment attachment;
        attachment.Attach(graph, &surface, nullptr);
        graph.SetActive(true);
        EXPECT_EQ(attachment.Graph(), &graph);
        // Releasing while the graph is active has to take the provider out before the end of this
        // block destroys it.
        attachment.Release();
        EXPECT_FALSE(graph.HasProvider(surface));
    }
    // Checked before deactivation, because Graph() is null once the graph is inactive.
    EXPECT_FALSE(FindFilter(*graph.Graph(), "dsVideoWindowex").has_value());
    graph.SetActive(false);
}

TEST(Attachment, GraphGoingBeforeItsComponentsLeavesThemNoDanglingHold) {
    Journal journal;
    RecordingProvider surface("dsVideoWindowex", RecordingProvider::Kind::Renderer, journal);
    RecordingListener listener(journal);
    playback::TGraphAttachment attachment;
    {
        // Held by pointer so that the test can destroy the graph while the components and their
        // attachment still live.
        auto graph = std::make_unique<playback::TFilterGraph>(nullptr);
        attachment.Attach(*graph, &surface, &listener);
        graph->SetActive(true);
        journal.clear();
        graph.reset();  // still active: it takes itself down, telling the components still there
    }
    EXPECT_THAT(journal, ::testing::ElementsAre("listener activation-changed", "dsVideoWindowex removing",
                                                "dsVideoWindowex removed"));
    // The dying graph must reset the attachment's pointer; the Release below relies on it.
    EXPECT_EQ(attachment.Graph(), nullptr);
    attachment.Release();  // must not touch the graph that has gone
}

}  // namespace
}  // namespace playback_test
