// Engine events: what is posted, that it reaches the main context, and never after disable or destroy.
#include "GraphProbes.h"
#include "TestMedia.h"

#include "ProviderEvents.h"
#include "TestProviders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace engine;
using namespace engine_test;
using namespace std::chrono_literals;

namespace {

// Filled by the callback Collect installs. Events keep the order they were taken in, wakes counts
// callback runs and not events, and offMainThread stays true once set.
struct EventLog {
    std::vector<EngineEvent> events;
    int wakes = 0;
    bool offMainThread = false;
};

// The calling thread counts as the main one, so call this from the thread that pumps the context.
// Graph and log are captured by reference: the log has to be alive whenever a wake-up can still
// run.
void Collect(EngineGraph& graph, EventLog& log) {
    const auto mainThread = std::this_thread::get_id();
    graph.SetEventsEnabled(true);
    graph.OnEventsWaiting([&graph, &log, mainThread] {
        ++log.wakes;
        if (std::this_thread::get_id() != mainThread) log.offMainThread = true;
        // One wake-up empties the whole queue, so several events posted close together may share a
        // wake and wakes can be lower than the number of events.
        for (auto& event : TakeAllEvents(graph)) log.events.push_back(event);
    });
}

bool Has(const EventLog& log, std::int32_t code) {
    return std::any_of(log.events.begin(), log.events.end(), [&](const EngineEvent& e) { return e.code == code; });
}

}  // namespace

TEST(EngineEvents, EndOfStreamPostsCompleteAndTheGraphStaysRunning) {
    auto provided = MakeProvidedGraph();
    EventLog log;
    Collect(*provided.graph, log);
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("theora-vorbis.ogg")), result::Ok);
    ASSERT_EQ(provided.graph->Run(), result::Ok);
    ASSERT_TRUE(PumpUntil([&] { return Has(log, event_code::Complete); }));
    EXPECT_FALSE(log.offMainThread);
    EXPECT_TRUE(Has(log, event_code::ClockChanged));
    EXPECT_FALSE(Has(log, event_code::ErrorAbort));
    // Has() is satisfied by one or many, so the count is what catches an end of stream reported
    // twice.
    EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                            [](const EngineEvent& e) { return e.code == event_code::Complete; }),
              1);
    // Reaching the end does not stop the graph by itself; the caller has to call Stop before the
    // replay below.
    EXPECT_EQ(provided.graph->State(), GraphState::Running);
    // The counter is not reset by Stop, so this value is the baseline: a replay shows only as a
    // count above it.
    const int frames = provided.counter->frames;
    EXPECT_GE(frames, 45);
    EXPECT_EQ(provided.graph->Stop(), result::Ok);
    EXPECT_EQ(provided.graph->Run(), result::Ok);
    EXPECT_TRUE(PumpUntil([&] { return provided.counter->frames > frames; })) << "no replay after stop";
}

TEST(EngineEvents, VideoSizeChangesAreReportedAtTheRenderer) {
    const struct {
        const char* file;
        // The size travels in param1 with the width in the low 16 bits and the height above them:
        // 160x120 is 160 + 120 * 65536 = 7864480.
        std::vector<std::intptr_t> sizes;
    } cases[] = {{"size-change.mkv", {160 | (120 << 16), 240 | (180 << 16)}},
                 {"odd-321x241.webm", {321 | (241 << 16)}}};
    for (const auto& c : cases) {
        auto provided = MakeProvidedGraph();
        EventLog log;
        Collect(*provided.graph, log);
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(c.file)), result::Ok);
        ASSERT_EQ(provided.graph->Run(), result::Ok);
        ASSERT_TRUE(PumpUntil([&] { return Has(log, event_code::Complete); })) << c.file;
        std::vector<std::intptr_t> sizes;
        for (const auto& e : log.events)
            if (e.code == event_code::VideoSizeChanged) sizes.push_back(e.param1);
        // Comparing whole lists also fails on a repeated, missing or swapped size, and shows that
        // the first size is reported as well as the change.
        EXPECT_EQ(sizes, c.sizes) << c.file;
    }
}

TEST(EngineEvents, ProviderElementsCanPostTheirOwnEvents) {
    auto provided = MakeProvidedGraph();
    EventLog log;
    Collect(*provided.graph, log);
    // The graph is never run here: a post from an element inside it is enough to wake the main
    // context. Two different parameters would show a mix-up of param1 and param2.
    PostEngineEvent(provided.renderer.get(), {event_code::PaletteChanged, 7, 8});
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events.front().code, event_code::PaletteChanged);
    EXPECT_EQ(log.events.front().param1, 7);
    EXPECT_EQ(log.events.front().param2, 8);
}

TEST(EngineEvents, NothingArrivesAfterEventsAreSwitchedOff) {
    auto provided = MakeProvidedGraph();
    EventLog log;
    Collect(*provided.graph, log);
    PostEngineEvent(provided.renderer.get(), {event_code::PaletteChanged, 0, 0});
    // Without a wake-up already queued, the zero wakes expected below would prove nothing about
    // switching off.
    ASSERT_TRUE(g_main_context_pending(nullptr)) << "the wake-up was not queued on the main context";
    provided.graph->SetEventsEnabled(false);
    // The first post was waiting when events went off, this one comes while they are off; neither
    // may wake the callback or stay in the queue.
    PostEngineEvent(provided.renderer.get(), {event_code::PaletteChanged, 0, 0});
    PumpFor(100ms);
    EXPECT_EQ(log.wakes, 0);
    EXPECT_FALSE(provided.graph->TakeEvent());
}

TEST(EngineEvents, NothingArrivesAfterTheGraphIsDestroyed) {
    // Declared outside the block so that it outlives the graph: a late callback would be counted
    // here instead of writing to a dead object.
    EventLog log;
    {
        auto provided = MakeProvidedGraph();
        Collect(*provided.graph, log);
        ASSERT_EQ(provided.graph->RenderFile(MediaPath("vp8-opus.webm")), result::Ok);
        ASSERT_EQ(provided.graph->Run(), result::Ok);
        // Let events queue up without running the main context, then destroy the graph under them.
        for (int wait = 0; wait < 1000 && provided.counter->frames < 3; ++wait) std::this_thread::sleep_for(10ms);
        // The wait above ends after three frames or about 10 seconds (1000 sleeps of 10 ms). A
        // source must be pending now, or destroying the graph would not be tested against queued
        // work.
        EXPECT_TRUE(g_main_context_pending(nullptr));
        // Only wake-ups that run after the graph is gone matter to the check below.
        log.wakes = 0;
    }
    PumpFor(100ms);
    EXPECT_EQ(log.wakes, 0);
}
