#include "playback/OpenSequence.h"

#include "engine/results/ResultCodes.h"
#include "platform/Dialogs.h"
#include "playback/FilterGraph.h"

namespace playback {

OpenOutcomeDialogs ProgramDialogs() {
    return {platform::ShowInformation, platform::ShowConfirmation, platform::ShowMessageBox};
}

void OpenInFreshGraph(TFilterGraph& graph, const std::string& utf8Path, const OpenOutcomeDialogs& dialogs) {
    // Each file gets a new engine graph: the old one, playing or not, goes before the render.
    graph.SetActive(false);
    graph.ClearGraph();
    graph.SetActive(true);
    const std::int32_t rendered = graph.RenderFile(utf8Path);
    if (rendered == engine::result::Ok) {
        dialogs.information("Buffer inizializzato...");
        if (dialogs.confirmation("Avviare la riproduzione?")) graph.Play();
    } else if (rendered == engine::result::NoEngineGraph) {
        dialogs.errorBox("Errore", engine::ResultText(rendered));
        graph.ClearGraph();
    } else {
        // The file is not played; without a word the command would look as if it had done nothing.
        graph.ClearGraph();
        dialogs.information(engine::ResultText(rendered));
    }
}

}  // namespace playback
