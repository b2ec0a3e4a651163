// Play, pause and stop, and the release of the media graph when the main window closes.
#include "app/PlayFileSnapShot.h"

#include "playback/FilterGraph.h"

void TFormPlaySnap::Play1Click(platform::TObject*) { FormPlaySnap->FilterGraph->Play(); }
void TFormPlaySnap::Pausa1Click(platform::TObject*) { FormPlaySnap->FilterGraph->Pause(); }
void TFormPlaySnap::Stop1Click(platform::TObject*) { FormPlaySnap->FilterGraph->Stop(); }

void TFormPlaySnap::FormClose(platform::TObject*, platform::TCloseAction& action) {
    // Should the clear fail, its error leaves here with the close abandoned: the window stays
    // open, the graph active, and the user can close again.
    const platform::TCloseAction proposed = action;
    action = platform::TCloseAction::caNone;
    FilterGraph->ClearGraph();
    FilterGraph->SetActive(false);
    action = proposed;
}
