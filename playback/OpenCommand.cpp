// The open command: choose a file and load it into a fresh engine graph.
#include "app/PlayFileSnapShot.h"

#include "platform/OpenDialog.h"
#include "playback/OpenSequence.h"
#include "playback/WideText.h"

void TFormPlaySnap::OpenPlayClick(platform::TObject*) {
    // Cancelled: a video that plays goes on, the media graph untouched.
    if (!FormPlaySnap->OpenDialog->Execute()) return;
    playback::OpenInFreshGraph(*FormPlaySnap->FilterGraph, playback::WideFromUtf8(FormPlaySnap->OpenDialog->FileName()),
                               playback::ProgramDialogs());
}
