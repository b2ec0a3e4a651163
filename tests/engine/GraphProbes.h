// Helpers for engine tests: a frame-counting tap, a graph with both providers, main-context pumping.
#pragma once

#include "MainContextPump.h"

#include "engine/graph/EngineGraph.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace engine_test {

struct FrameCounter {
    std::atomic<int> frames{0};
};

// The stand-in tap, counting every frame that passes it.
engine::Filter MakeCountingTap(const std::shared_ptr<FrameCounter>& counter);

struct ProvidedGraph {
    std::unique_ptr<engine::EngineGraph> graph;
    engine::Filter renderer;
    engine::Filter tap;
    std::shared_ptr<FrameCounter> counter;
};

// A fresh graph holding the renderer "dsVideoWindowex" and the counting tap "SampleGrabber".
ProvidedGraph MakeProvidedGraph();

// Runs the default main context until done() holds or the guard runs out; false when it ran out.
using test_support::PumpFor;
using test_support::PumpUntil;

// Waits until the pipeline has settled in its target state (a prerolled pause, say).
bool WaitUntilSettled(const engine::EngineGraph& graph);

std::vector<engine::EngineEvent> TakeAllEvents(engine::EngineGraph& graph);

// Runs the graph until it reports the end of the file; false when it fails to run or never gets there.
bool PlayToTheEnd(engine::EngineGraph& graph);

}  // namespace engine_test
