// Commands whose subsystems are still to come: bound by the layout, doing nothing yet.
#include "app/PlayFileSnapShot.h"

void TFormPlaySnap::FormClose(platform::TObject*, platform::TCloseAction&) {}
void TFormPlaySnap::SampleGrabberBuffer(platform::TObject*, double, void*, int) {}
void TFormPlaySnap::OpenPlayClick(platform::TObject*) {}
void TFormPlaySnap::Play1Click(platform::TObject*) {}
void TFormPlaySnap::Pausa1Click(platform::TObject*) {}
void TFormPlaySnap::Stop1Click(platform::TObject*) {}
