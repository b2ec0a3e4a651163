// The open command: choose a file and load it into a fresh engine graph.
#include "app/PlayFileSnapShot.h"

void TFormPlaySnap::OpenPlayClick(platform::TObject*) {}
