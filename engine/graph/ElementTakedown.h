// Takes every element of a bin to NULL on its own, for when the bin's own change to NULL fails.
#pragma once

#include <gst/gst.h>

namespace engine {

// A bin stops at the first child that refuses a state change, so the children after it keep their
// state, and their streaming threads keep running into the bin's destruction. This sets every
// element at every depth to NULL one by one (deactivating its pads joins its tasks), whatever the
// others answer, then the bin itself.
void TakeEveryElementDown(GstBin* bin);

}  // namespace engine
