// What a test may ask of the engine from outside the program: read once at start-up and handed down.
#pragma once

#include <string>

namespace engine {

// A step of the overlay insertion that a test makes fail on purpose, to see the steps before it undone.
enum class InsertionFault { None, Make, Add, ConnectInput, ConnectOutput, LinkReports };

struct EngineSeams {
    bool frameGrabberHidden = false;  // the tap's filter counts as not installed
    std::string forcedVideoSink;      // "gl" or "x11" decides the sink alone; anything else leaves it to the display
    InsertionFault overlayFault = InsertionFault::None;
    bool reportRenderCounts = false;  // one line of the renderer's counts to stderr at each stop: for measuring
    bool initFails = false;           // the engine's start-up fails as a failed GStreamer initialisation would
};

}  // namespace engine
