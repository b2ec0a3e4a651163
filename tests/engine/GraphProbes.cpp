/*
 * Builds the graph that engine tests play and gathers what comes out of it. Frames passing the tap
 * raise a shared counter from a signal handler, while engine events wait in the graph's queue
 * until they are drained. PlayToTheEnd switches events on before it runs the graph, so the end
 * cannot go unreported, then pumps the main context until it sees it.
 */
#include "GraphProbes.h"

#include "TestProviders.h"

#include <gst/gst.h>

#include <thread>

namespace engine_test {

namespace {
void CountFrame(GstElement*, GstBuffer*, gpointer data) {
    ++(*static_cast<std::shared_ptr<FrameCounter>*>(data))->frames;
}
}  // namespace

engine::Filter MakeCountingTap(const std::shared_ptr<FrameCounter>& counter) {
    engine::Filter tap = engine::MakeTestTapFilter();
    engine::ElementPtr pass(gst_bin_get_by_name(GST_BIN(tap.get()), "Tap Pass"));
    // The handler owns a heap copy of the shared pointer, deleted with its closure, so the counter
    // lives as long as the tap can still signal.
    g_signal_connect_data(
        pass.get(), "handoff", G_CALLBACK(&CountFrame), new std::shared_ptr<FrameCounter>(counter),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<FrameCounter>*>(data); }, GConnectFlags(0));
    return tap;
}

ProvidedGraph MakeProvidedGraph() {
    auto counter = std::make_shared<FrameCounter>();
    ProvidedGraph provided{engine::EngineGraph::Create(), engine::MakeTestRendererFilter(), MakeCountingTap(counter),
                           counter};
    provided.graph->AddFilter(provided.renderer, "dsVideoWindowex");
    provided.graph->AddFilter(provided.tap, "SampleGrabber");
    return provided;
}

// Waits at most 10 seconds; a state change that failed or is still under way then gives false.
bool WaitUntilSettled(const engine::EngineGraph& graph) {
    return gst_element_get_state(graph.get(), nullptr, nullptr, 10 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
}

std::vector<engine::EngineEvent> TakeAllEvents(engine::EngineGraph& graph) {
    std::vector<engine::EngineEvent> events;
    while (auto event = graph.TakeEvent()) events.push_back(*event);
    return events;
}

bool PlayToTheEnd(engine::EngineGraph& graph) {
    graph.SetEventsEnabled(true);
    if (graph.Run() != engine::result::Ok) return false;
    // Kept outside the predicate because each pass drains the queue. The events taken here are
    // gone for the caller.
    bool ended = false;
    return PumpUntil([&] {
        for (const auto& event : TakeAllEvents(graph)) ended = ended || event.code == engine::event_code::Complete;
        return ended;
    });
}

}  // namespace engine_test
