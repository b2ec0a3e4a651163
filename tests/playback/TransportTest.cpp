// Run, pause and stop through the media graph: the listener hears first; an inactive graph does nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlaybackMedia.h"
#include "RecordingParts.h"

namespace playback_test {
namespace {

using engine::GraphState;

enum class Command { Play, Pause, Stop };

// Lets the tables below name a command as data; the result is the media graph's own answer.
bool Issue(playback::TFilterGraph& graph, Command command) {
    switch (command) {
        case Command::Play:
            return graph.Play();
        case Command::Pause:
            return graph.Pause();
        case Command::Stop:
            return graph.Stop();
    }
    return false;
}

// The exact journal entry a RecordingListener with its default name writes for the command.
const char* NotificationOf(Command command) {
    switch (command) {
        case Command::Play:
            return "listener run";
        case Command::Pause:
            return "listener pause";
        case Command::Stop:
            return "listener stop";
    }
    return "";
}

const char* NameOf(Command command) {
    switch (command) {
        case Command::Play:
            return "Play";
        case Command::Pause:
            return "Pause";
        case Command::Stop:
            return "Stop";
    }
    return "";
}

const char* NameOf(GraphState state) {
    switch (state) {
        case GraphState::Stopped:
            return "Stopped";
        case GraphState::Paused:
            return "Paused";
        case GraphState::Running:
            return "Running";
    }
    return "";
}

// A stopped graph keeps its pipeline at PAUSED, not at READY or NULL, so Stopped and Paused share
// one target and only Running differs.
GstState PipelineStateFor(GraphState state) {
    return state == GraphState::Running ? GST_STATE_PLAYING : GST_STATE_PAUSED;
}

// One table row: the state to start from, the command to give and the state expected after it.
struct TransportCase {
    GraphState from;
    Command command;
    GraphState to;
};

class TransportTable : public ::testing::TestWithParam<TransportCase> {};

// Brings a rendered file to the starting state, gives one command and checks three things: the
// single journal entry, the state the listener saw when told, and the state reached.
TEST_P(TransportTable, CommandTellsTheListenerFirstThenMovesTheGraph) {
    const TransportCase& step = GetParam();
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 0);
    if (step.from == GraphState::Paused) recorded.graph.Pause();
    if (step.from == GraphState::Running) recorded.graph.Play();
    // Guards the setup: if the graph did not reach the starting state, the checks below would say
    // nothing about the command.
    ASSERT_EQ(recorded.graph.Graph()->State(), step.from);
    // Waits for the pipeline to catch up, so the command does not land in the middle of the
    // previous change. Stopped is left out because a stopped pipeline never settles.
    if (step.from != GraphState::Stopped) ASSERT_TRUE(Settled(recorded.graph));

    // The state the engine graph is in when the listener hears of the command.
    std::optional<GraphState> stateWhenTold;
    // Set only now, so the notifications of activation, rendering and setup do not write
    // stateWhenTold. It stays empty if the listener is not told, and then the comparison with
    // step.from fails.
    recorded.listener.onNotify = [&](playback::ControlNotification) {
        stateWhenTold = recorded.graph.Graph()->State();
    };
    // Drops the setup's entries, so the journal holds just what the command causes.
    recorded.journal.clear();
    EXPECT_TRUE(Issue(recorded.graph, step.command));

    EXPECT_THAT(recorded.journal, ::testing::ElementsAre(NotificationOf(step.command)));
    EXPECT_EQ(stateWhenTold, step.from);
    EXPECT_EQ(recorded.graph.Graph()->State(), step.to);
    // The target is the state the pipeline was sent to, so it can be checked at once, before the
    // change has finished.
    EXPECT_EQ(GST_STATE_TARGET(recorded.graph.Graph()->get()), PipelineStateFor(step.to));
    if (step.to != GraphState::Stopped) EXPECT_TRUE(Settled(recorded.graph));
}

// Each state to each other one is the engine's table; the media graph adds only the listener told first, so one
// command of each kind, each from a state it leaves.
INSTANTIATE_TEST_SUITE_P(EachCommand, TransportTable,
                         ::testing::Values(TransportCase{GraphState::Stopped, Command::Play, GraphState::Running},
                                           TransportCase{GraphState::Running, Command::Pause, GraphState::Paused},
                                           TransportCase{GraphState::Paused, Command::Stop, GraphState::Stopped}),
                         [](const ::testing::TestParamInfo<TransportCase>& info) {
                             // The first row becomes StoppedByPlay.
                             return std::string(NameOf(info.param.from)) + "By" + NameOf(info.param.command);
                         });

class TransportOutsideARenderedFile : public ::testing::TestWithParam<Command> {};

// A graph that was never activated has no engine graph. The command must not create one, activate
// the graph or tell the listener.
TEST_P(TransportOutsideARenderedFile, DoesNothingAndReturnsFalse) {
    RecordedGraph recorded;
    EXPECT_FALSE(Issue(recorded.graph, GetParam()));
    EXPECT_TRUE(recorded.journal.empty());
    EXPECT_FALSE(recorded.graph.Active());
    EXPECT_EQ(recorded.graph.Graph(), nullptr);
}

// The same holds once a rendered file has been taken down: an earlier activation leaves nothing
// behind that a command could reach.
TEST_P(TransportOutsideARenderedFile, AfterDeactivationDoesNothingAndReturnsFalse) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 0);
    recorded.graph.SetActive(false);
    // Clears the entries of the activation, the render and the tear-down, which would hide whether
    // the command added one.
    recorded.journal.clear();
    EXPECT_FALSE(Issue(recorded.graph, GetParam()));
    EXPECT_TRUE(recorded.journal.empty());
}

// Being active is enough for a command to count, with no file rendered. Even Stop on a graph that
// was never started returns true and tells the listener.
TEST_P(TransportOutsideARenderedFile, OnAGraphHoldingOnlyTheProvidersGoesToTheEngine) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    recorded.journal.clear();
    EXPECT_TRUE(Issue(recorded.graph, GetParam()));
    EXPECT_THAT(recorded.journal, ::testing::ElementsAre(NotificationOf(GetParam())));
}

// Three commands for each of the three tests above make nine runs.
INSTANTIATE_TEST_SUITE_P(EveryCommand, TransportOutsideARenderedFile,
                         ::testing::Values(Command::Play, Command::Pause, Command::Stop),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace playback_test
