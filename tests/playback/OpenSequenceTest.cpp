// The open steps after the dialog: the order of everything, the answer to the question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GraphLookup.h"
#include "PlaybackMedia.h"
#include "RecordingParts.h"

namespace playback_test {
namespace {

using ::testing::ElementsAre;

// Compares the whole journal, so an extra, missing or reordered entry fails. No entry says
// removing, since a new graph holds no engine graph yet. The provider entries must also lack the
// suffixes RecordingProvider adds when a check of its own fails, such as not-in-graph.
TEST(OpenSequence, FirstOpenFindsNothingToTearDownAndYesRunsAfterBothBoxes) {
    RecordedGraph recorded;
    playback::OpenInFreshGraph(recorded.graph, MediaPath("h264-aac.mp4"), JournalDialogs(recorded.journal, true));
    EXPECT_THAT(
        recorded.journal,
        ElementsAre("dsVideoWindowex adding", "dsVideoWindowex added", "SampleGrabber adding", "SampleGrabber added",
                    "listener activation-changed", "listener file-rendering", "listener file-rendered",
                    "information Buffer inizializzato...", "confirmation Avviare la riproduzione?", "listener run"));
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Running);
    // Frames are counted on another thread, so the test pumps the main context until one arrives
    // instead of reading the counter once.
    EXPECT_TRUE(PumpUntil([&] { return recorded.tap.Frames() > 0; }));
}

// With answerYes false the question stays the last entry: no run follows it until Play is called.
TEST(OpenSequence, NoLeavesTheFileStoppedAndPlayStartsIt) {
    RecordedGraph recorded;
    playback::OpenInFreshGraph(recorded.graph, MediaPath("h264-aac.mp4"), JournalDialogs(recorded.journal, false));
    EXPECT_EQ(recorded.journal.back(), "confirmation Avviare la riproduzione?");
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Stopped);
    recorded.journal.clear();
    EXPECT_TRUE(recorded.graph.Play());
    EXPECT_THAT(recorded.journal, ElementsAre("listener run"));
    EXPECT_TRUE(PumpUntil([&] { return recorded.tap.Frames() > 0; }));
}

TEST(OpenSequence, OpeningTheSameFileTwiceBuildsANewEngineGraph) {
    RecordedGraph recorded;
    playback::OpenInFreshGraph(recorded.graph, MediaPath("vp8-opus.webm"), JournalDialogs(recorded.journal, false));
    // Read before the second open, because the provider drops its filter at Removed and makes
    // another at Adding.
    const engine::Filter firstRenderer = *recorded.surface.ProvidedFilter();
    playback::OpenInFreshGraph(recorded.graph, MediaPath("vp8-opus.webm"), JournalDialogs(recorded.journal, false));
    EXPECT_FALSE(*recorded.surface.ProvidedFilter() == firstRenderer);
    // The filter found under each provider's name must be the very element that provider holds
    // now, not one left from the first open.
    EXPECT_EQ(FindFilter(*recorded.graph.Graph(), "dsVideoWindowex")->get(), recorded.surface.ProvidedFilter()->get());
    EXPECT_EQ(FindFilter(*recorded.graph.Graph(), "SampleGrabber")->get(), recorded.tap.ProvidedFilter()->get());
}

}  // namespace
}  // namespace playback_test
