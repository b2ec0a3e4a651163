// The orders in which the media graph tells its providers and listeners of each step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GraphLookup.h"
#include "PlaybackMedia.h"
#include "RecordingParts.h"

namespace playback_test {
namespace {

using ::testing::ElementsAre;

// Needs an active graph, since Graph() is null otherwise. Names come in the order in which the
// graph lists its filters, which the callers compare exactly.
std::vector<std::string> FilterNames(const playback::TFilterGraph& graph) {
    std::vector<std::string> names;
    for (const engine::Filter& filter : graph.Graph()->Filters()) names.push_back(filter.Name());
    return names;
}

// The providers come in pairs, the surface before the tap, and the listener hears last, when both
// filters are already in the graph.
TEST(NotificationOrder, ActivationAddsEachProvidersFilterInAttachmentOrderThenTellsListeners) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    EXPECT_THAT(recorded.journal, ElementsAre("dsVideoWindowex adding", "dsVideoWindowex added", "SampleGrabber adding",
                                              "SampleGrabber added", "listener activation-changed"));
    // An assertion and not an expectation, because the lines after it dereference the engine
    // graph.
    ASSERT_TRUE(recorded.graph.Active());
    EXPECT_THAT(FilterNames(recorded.graph), ElementsAre("dsVideoWindowex", "SampleGrabber"));
    for (const engine::Filter& filter : recorded.graph.Graph()->Filters()) EXPECT_FALSE(filter.IsConnected());
}

// The mirror of activation: the listener hears first, while the filters are still there, but the
// providers go in the same order as they came, not in reverse.
TEST(NotificationOrder, DeactivationTellsListenersThenRemovesEachProvidersFilterAndReleasesTheGraph) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    recorded.journal.clear();
    recorded.graph.SetActive(false);
    // No "still-in-graph": each filter left the engine graph between removing and removed.
    EXPECT_THAT(recorded.journal,
                ElementsAre("listener activation-changed", "dsVideoWindowex removing", "dsVideoWindowex removed",
                            "SampleGrabber removing", "SampleGrabber removed"));
    EXPECT_FALSE(recorded.graph.Active());
    EXPECT_EQ(recorded.graph.Graph(), nullptr);
    // The provider gives up its filter as well, so code that wants it after a deactivation must
    // have copied it before.
    EXPECT_FALSE(recorded.tap.ProvidedFilter().has_value());
}

TEST(NotificationOrder, SettingTheSameActivationAgainDoesNothing) {
    RecordedGraph recorded;
    // A new graph is inactive, so this first call already asks for the state it has.
    recorded.graph.SetActive(false);
    EXPECT_TRUE(recorded.journal.empty());
    recorded.graph.SetActive(true);
    engine::EngineGraph* first = recorded.graph.Graph();
    recorded.journal.clear();
    recorded.graph.SetActive(true);
    EXPECT_TRUE(recorded.journal.empty());
    // The same pointer shows that the running engine graph was kept, not torn down and built again
    // without a notification.
    EXPECT_EQ(recorded.graph.Graph(), first);
}

// Rendering adds no provider entries to the journal, because the providers' filters were already
// in the graph and are only linked.
TEST(NotificationOrder, RenderTellsListenersBeforeAndAfterAndLinksTheVideoThroughBothProviders) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    recorded.journal.clear();
    EXPECT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 0);
    EXPECT_THAT(recorded.journal, ElementsAre("listener file-rendering", "listener file-rendered"));
    // Both sides of the tap are checked: a connected sink alone would mean that video enters it
    // but goes no further towards the surface.
    EXPECT_TRUE(recorded.tap.ProvidedFilter()->FindPin("sink")->IsConnected());
    EXPECT_TRUE(recorded.tap.ProvidedFilter()->FindPin("src")->IsConnected());
    EXPECT_TRUE(recorded.surface.ProvidedFilter()->IsConnected());
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Stopped);
}

// The graph is played first so that the clear has something to stop, and the journal is emptied
// after Play so that its own entry does not count.
TEST(NotificationOrder, ClearStopsWithItsNotificationAndLeavesOnlyTheProvidersUnconnected) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("vp8-opus.webm")), 0);
    recorded.graph.Play();
    recorded.journal.clear();
    recorded.graph.ClearGraph();
    // No removing or adding appears: clearing keeps the providers' filters in place and takes out
    // only what the render brought in.
    EXPECT_THAT(recorded.journal, ElementsAre("listener stop"));
    EXPECT_THAT(FilterNames(recorded.graph), ElementsAre("dsVideoWindowex", "SampleGrabber"));
    for (const engine::Filter& filter : recorded.graph.Graph()->Filters()) EXPECT_FALSE(filter.IsConnected());
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Stopped);
}

TEST(NotificationOrder, EachActivationMakesANewEngineGraphAndNewProviderFilters) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    // Kept across the two activation changes to compare with the new filter and to look at its
    // parent afterwards.
    const engine::Filter firstTap = *recorded.tap.ProvidedFilter();
    recorded.graph.SetActive(false);
    recorded.graph.SetActive(true);
    // Guards the dereference on the next line, as the provider has no filter while it is inactive.
    ASSERT_TRUE(recorded.tap.ProvidedFilter());
    EXPECT_FALSE(*recorded.tap.ProvidedFilter() == firstTap);
    // The old filter is in no graph any more, the new one is in under the provider's name.
    EXPECT_EQ(GST_OBJECT_PARENT(firstTap.get()), nullptr);
    EXPECT_TRUE(FindFilter(*recorded.graph.Graph(), "SampleGrabber").has_value());
}

// The return value 1 sets this case apart from the 0 of a successful render. The listener is not
// told of a render either, so listeners cannot count on a notification for each call.
TEST(NotificationOrder, InactiveGraphRendersNothingAndReturnsOne) {
    RecordedGraph recorded;
    EXPECT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 1);
    // Clearing an inactive graph is allowed and silent: it has nothing to stop, so no "listener
    // stop" is written.
    recorded.graph.ClearGraph();
    EXPECT_TRUE(recorded.journal.empty());
    EXPECT_FALSE(recorded.graph.Active());
}

}  // namespace
}  // namespace playback_test
