// Play, pause and stop, and the release of the media graph when the main window closes.
#include "playback/TransportCommands.h"

#include "playback/FilterGraph.h"

namespace playback {

void PlayGraph(TFilterGraph& graph) {
    graph.Play();
}
void PauseGraph(TFilterGraph& graph) {
    graph.Pause();
}
void StopGraph(TFilterGraph& graph) {
    graph.Stop();
}

void ReleaseGraphOnClose(TFilterGraph& graph, platform::TCloseAction& action) {
    const platform::TCloseAction proposed = action;
    action = platform::TCloseAction::caNone;
    graph.ClearGraph();
    graph.SetActive(false);
    action = proposed;
}

}  // namespace playback
