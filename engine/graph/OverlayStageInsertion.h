// Puts the overlay stage between the renderer and whatever feeds it, all or nothing.
#pragma once

#include "engine/graph/EngineGraph.h"
#include "engine/elements/OverlayStage.h"
#include "engine/TestSeams.h"

#include <optional>
#include <string_view>

namespace engine {

// make | add | input | output | link; None for anything else.
InsertionFault InsertionFaultNamed(std::string_view name);

struct InsertionResult {
    HResult code = result::Failure;
    std::optional<OverlayStage> stage;  // on success: the stage, in the graph, reports linked
};

// Makes a stage, adds it as "Overlay Mixer", moves the renderer's upstream output onto the stage's
// first free input and connects the stage's "Output" to the renderer. On any failure the steps
// taken are undone in reverse order: the upstream output feeds the renderer again and the stage
// has left the graph. A renderer whose input is unconnected (a file without video) fails at once.
InsertionResult InsertOverlayStage(EngineGraph& graph, const Filter& renderer, OverlayStage::VideoReport video,
                                   InsertionFault fault = InsertionFault::None);

}  // namespace engine
