// One open of a file through the media graph as the program does it, and what it came to.
#pragma once

#include <chrono>
#include <string>

#include "RecordingParts.h"
#include "engine/results/ResultCodes.h"

namespace robustness_test {

struct OpenOutcome {
    enum class Kind { Rendered, Partial, EngineError, Other };
    Kind kind = Kind::Other;
    engine::HResult code = 0;
    std::string detail;    // for Other: what was thrown or returned
    int framesPlayed = 0;  // frames through the tap while it ran
    int errorEvents = 0;   // engine error events heard while it ran

    std::string Describe() const;
};

// Activates, renders and, when it rendered, runs for `running`, then deactivates. Engine errors
// (thrown as EDirectShowException) at the render or the run are the EngineError outcome.
OpenOutcome OpenAndRun(playback_test::RecordedGraph& recorded, const std::string& path,
                       std::chrono::milliseconds running);

}  // namespace robustness_test
