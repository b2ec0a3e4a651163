// The open command: choose a file and load it into a fresh engine graph.
#include "playback/OpenCommand.h"

#include "platform/OpenDialog.h"
#include "playback/OpenSequence.h"

namespace playback {

void OpenChosenFile(platform::TOpenDialog& dialog, TFilterGraph& graph) {
    if (!dialog.Execute()) return;
    OpenInFreshGraph(graph, dialog.FileName(), ProgramDialogs());
}

}  // namespace playback
