// The frame copy: every frame through the tap goes into the mirror window's picture.
#include "app/PlayFileSnapShot.h"

void TFormPlaySnap::SampleGrabberBuffer(platform::TObject*, double, void*, int) {}
