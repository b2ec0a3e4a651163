// Play, pause and stop, and the release of the media graph when the main window closes.
#include "app/PlayFileSnapShot.h"

void TFormPlaySnap::Play1Click(platform::TObject*) {}
void TFormPlaySnap::Pausa1Click(platform::TObject*) {}
void TFormPlaySnap::Stop1Click(platform::TObject*) {}
void TFormPlaySnap::FormClose(platform::TObject*, platform::TCloseAction&) {}
