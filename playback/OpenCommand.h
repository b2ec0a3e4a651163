// The open command: choose a file and load it into a fresh engine graph.
#pragma once

namespace platform {
class TOpenDialog;
}

namespace playback {

class TFilterGraph;

// Cancelled: a video that plays goes on, the media graph untouched.
void OpenChosenFile(platform::TOpenDialog& dialog, TFilterGraph& graph);

}  // namespace playback
