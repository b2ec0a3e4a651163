// Run, pause and stop from every logical state, watched by a counting pass-through provider.
#include "GraphProbes.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace engine_test;
using namespace std::chrono_literals;

namespace {

enum class Command { Run, Pause, Stop };

struct TransportCase {
    GraphState from;
    Command command;
    GraphState to;
};

const char* NameOf(GraphState state) {
    switch (state) {
        case GraphState::Stopped:
            return "Stopped";
        case GraphState::Paused:
            return "Paused";
        case GraphState::Running:
            return "Running";
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can still
    // warn about a state the switch leaves out.
    return "Unknown";
}

const char* NameOf(Command command) {
    switch (command) {
        case Command::Run:
            return "Run";
        case Command::Pause:
            return "Pause";
        case Command::Stop:
            return "Stop";
    }
    return "Unknown";
}

// GoogleTest finds this by argument-dependent lookup and prints a failing case as "Paused by Run
// to Running" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const TransportCase& c) {
    return out << NameOf(c.from) << " by " << NameOf(c.command) << " to " << NameOf(c.to);
}

// Frames stop passing: the count holds still over a quiet spell.
bool CountHoldsStill(const FrameCounter& counter) {
    const int before = counter.frames;
    PumpFor(200ms);
    return counter.frames == before;
}

// Brings a fresh graph to the state a case starts from; Stopped takes no command, only the check
// at the end. It returns void because the ASSERT macros need that, and they leave just this
// function, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
void Reach(ProvidedGraph& provided, GraphState state) {
    EngineGraph& graph = *provided.graph;
    if (state == GraphState::Paused) {
        ASSERT_EQ(graph.Pause(), result::Ok);
        // The preroll frame has to be through before the caller reads the count, or it would be
        // taken for one let through by the command under test.
        ASSERT_TRUE(WaitUntilSettled(graph));
    } else if (state == GraphState::Running) {
        ASSERT_EQ(graph.Run(), result::Ok);
        // Waits for real frames, as the logical state alone would not show that data is flowing.
        ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames >= 3; }));
    }
    ASSERT_EQ(graph.State(), state);
}

class TransportTable : public ::testing::TestWithParam<TransportCase> {};

}  // namespace

TEST_P(TransportTable, ReachesItsStateAndFramesFlowOnlyWhenRunning) {
    const TransportCase& c = GetParam();
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("vp8-opus.webm")), result::Ok);
    ASSERT_NO_FATAL_FAILURE(Reach(provided, c.from));

    // Read after Reach, so the frames spent on getting to the first state don't count towards the
    // command.
    const int before = provided.counter->frames;
    const HResult answer = c.command == Command::Run     ? provided.graph->Run()
                           : c.command == Command::Pause ? provided.graph->Pause()
                                                         : provided.graph->Stop();
    EXPECT_EQ(answer, result::Ok);
    // Checked straight after the call, with no pumping in between: the logical state follows the
    // command at once, while the frames are waited for below.
    EXPECT_EQ(provided.graph->State(), c.to);

    switch (c.to) {
        case GraphState::Running:
            // Counted from before, not from zero: a graph already running with 3 frames must get
            // to 6, so Run on it must not stall the flow.
            EXPECT_TRUE(PumpUntil([&] { return provided.counter->frames >= before + 3; }));
            break;
        case GraphState::Paused:
            ASSERT_TRUE(WaitUntilSettled(*provided.graph));
            // Comes ahead of the exact counts below, so that a late frame has had its 200 ms to
            // turn up in them. A graph that was running gets no exact count, since frames may pass
            // between reading before and the pause taking hold.
            EXPECT_TRUE(CountHoldsStill(*provided.counter));
            // From a stopped graph exactly the one preroll frame passes; a paused one passes none.
            if (c.from == GraphState::Stopped) {
                EXPECT_EQ(provided.counter->frames, before + 1);
            }
            if (c.from == GraphState::Paused) {
                EXPECT_EQ(provided.counter->frames, before);
            }
            break;
        case GraphState::Stopped:
            EXPECT_TRUE(CountHoldsStill(*provided.counter));
            // Only a graph that never left Stopped has a known count here; for the others it is
            // enough that frames cease.
            if (c.from == GraphState::Stopped) {
                EXPECT_EQ(provided.counter->frames, before);
            }
            break;
    }
}

// Three states by three commands give nine rows. The target depends on the command alone, so
// repeating a command is expected to succeed and keep the state.
INSTANTIATE_TEST_SUITE_P(EveryStateByEveryCommand, TransportTable,
                         ::testing::Values(TransportCase{GraphState::Stopped, Command::Run, GraphState::Running},
                                           TransportCase{GraphState::Stopped, Command::Pause, GraphState::Paused},
                                           TransportCase{GraphState::Stopped, Command::Stop, GraphState::Stopped},
                                           TransportCase{GraphState::Paused, Command::Run, GraphState::Running},
                                           TransportCase{GraphState::Paused, Command::Pause, GraphState::Paused},
                                           TransportCase{GraphState::Paused, Command::Stop, GraphState::Stopped},
                                           TransportCase{GraphState::Running, Command::Run, GraphState::Running},
                                           TransportCase{GraphState::Running, Command::Pause, GraphState::Paused},
                                           TransportCase{GraphState::Running, Command::Stop, GraphState::Stopped}),
                         [](const ::testing::TestParamInfo<TransportCase>& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores; state and command together give that, as in
                             // "StoppedByRun".
                             return std::string(NameOf(info.param.from)) + "By" + NameOf(info.param.command);
                         });

TEST(Transport, StopRewindsSoThatPauseShowsTheFirstFrameAgain) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    ASSERT_EQ(provided.graph->Run(), result::Ok);
    // Plays far enough in for a missing rewind to show: at 30 frames a second, say, the tenth
    // frame starts at 300 ms, well over the 100 ms allowed below.
    ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames >= 10; }));
    ASSERT_EQ(provided.graph->Stop(), result::Ok);
    ASSERT_EQ(provided.graph->Pause(), result::Ok);
    // The position is asked for only once the pause has settled, when the pipeline has a prerolled
    // frame to report on.
    ASSERT_TRUE(WaitUntilSettled(*provided.graph));
    gint64 position = -1;
    ASSERT_TRUE(gst_element_query_position(provided.graph->get(), GST_FORMAT_TIME, &position));
    EXPECT_LT(position, 100 * GST_MSECOND);
}

// No file is rendered, so no frame can be waited for; each command must still answer Ok and move
// the state at once.
TEST(Transport, CommandsOnAnEmptyGraphOnlyChangeTheLogicalState) {
    auto provided = MakeProvidedGraph();
    EXPECT_EQ(provided.graph->Run(), result::Ok);
    EXPECT_EQ(provided.graph->State(), GraphState::Running);
    EXPECT_EQ(provided.graph->Pause(), result::Ok);
    EXPECT_EQ(provided.graph->State(), GraphState::Paused);
    EXPECT_EQ(provided.graph->Stop(), result::Ok);
    EXPECT_EQ(provided.graph->State(), GraphState::Stopped);
}
