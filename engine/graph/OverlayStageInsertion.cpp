/*
 * Splices an overlay stage into the link that feeds a renderer. InsertOverlayStage finds both ends
 * of that link before it changes anything, then adds the stage, breaks the link and makes the two
 * new ones. Along the way it pushes reversals onto an UndoList, which runs them on an early return
 * and drops them on success. The fault argument makes one chosen step fail and so drives that
 * rollback.
 */
#include "engine/graph/OverlayStageInsertion.h"

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

namespace {

// The undo steps, run last first unless the insertion completes.
class UndoList {
public:
    ~UndoList() {
        // When LinkReports fails, for example, three steps run: output disconnected, upstream
        // reconnected, stage removed.
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) (*step)();
    }
    void Push(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void Commit() { steps_.clear(); }

private:
    std::vector<std::function<void()>> steps_;
};

std::optional<Pin> RendererInput(const Filter& renderer) {
    auto inputs = renderer.Pins(PinDirection::Input);
    if (inputs.empty()) return std::nullopt;
    return inputs.front();
}

}  // namespace

InsertionFault InsertionFaultNamed(std::string_view fault) {
    if (fault == "make") return InsertionFault::Make;
    if (fault == "add") return InsertionFault::Add;
    if (fault == "input") return InsertionFault::ConnectInput;
    if (fault == "output") return InsertionFault::ConnectOutput;
    if (fault == "link") return InsertionFault::LinkReports;
    return InsertionFault::None;
}

InsertionResult InsertOverlayStage(EngineGraph& graph, const Filter& renderer, OverlayStage::VideoReport video,
                                   InsertionFault fault) {
    auto rendererInput = RendererInput(renderer);
    if (!rendererInput) return {result::NotFound, std::nullopt};
    auto upstream = rendererInput->ConnectedTo();
    if (!upstream) return {result::NotConnected, std::nullopt};

    auto stage = fault == InsertionFault::Make ? std::nullopt : OverlayStage::Make();
    if (!stage) return {result::OutOfMemory, std::nullopt};
    UndoList undo;
    if (fault == InsertionFault::Add) return {result::Failure, std::nullopt};
    HResult code = graph.AddFilter(stage->AsFilter(), "Overlay Mixer");
    if (Failed(code)) return {code, std::nullopt};
    undo.Push([&graph, filter = stage->AsFilter()] { graph.RemoveFilter(filter); });

    // Pin::Connect answers AlreadyConnected for a linked pin, so the old link has to go before
    // either new one is made.
    code = upstream->Disconnect();
    if (Failed(code)) return {code, std::nullopt};
    // Capturing the pins by value gives the step its own references. Upstream may already feed the
    // stage or still be free, hence the test before Disconnect.
    undo.Push([upstream = *upstream, input = *rendererInput] {
        if (upstream.IsConnected()) upstream.Disconnect();
        upstream.Connect(input);
    });

    auto stageInput = stage->FreeInput();
    code =
        fault == InsertionFault::ConnectInput || !stageInput ? result::CannotConnect : upstream->Connect(*stageInput);
    if (Failed(code)) return {code, std::nullopt};
    // Removing the stage disconnects its pins, and the step before reconnects the renderer.

    auto stageOutput = stage->Output();
    code = fault == InsertionFault::ConnectOutput || !stageOutput ? result::CannotConnect
                                                                  : stageOutput->Connect(*rendererInput);
    if (Failed(code)) return {code, std::nullopt};
    // This runs first in a rollback, since the renderer's input must be free before upstream can
    // take it back.
    undo.Push([output = *stageOutput] { output.Disconnect(); });

    if (fault == InsertionFault::LinkReports || !stage->LinkReports(std::move(video)))
        return {result::Failure, std::nullopt};

    // The graph may be paused already: the stage takes its state before any data reaches it.
    gst_element_sync_state_with_parent(stage->AsFilter().get());
    // No failure is returned past this point; committing earlier would leave a failed insertion
    // half done.
    undo.Commit();
    return {result::Ok, stage};
}

}  // namespace engine
