// The transport commands (play, pause, stop) and the release of the media graph when its window closes.
#pragma once

#include "platform/Events.h"

namespace playback {

class TFilterGraph;

void PlayGraph(TFilterGraph& graph);
void PauseGraph(TFilterGraph& graph);
void StopGraph(TFilterGraph& graph);

// Clears and deactivates the graph. Should the clear fail, its error leaves here with the close abandoned
// (action is caNone): the window stays open, the graph active, and the user can close again.
void ReleaseGraphOnClose(TFilterGraph& graph, platform::TCloseAction& action);

}  // namespace playback
