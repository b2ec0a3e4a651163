// Writes a decoded picture's full colour description into its caps where it leaves fields open.
#pragma once

#include "engine/PadProbe.h"

namespace engine {

// From then on, each YUV format that leaves the pad states its range, matrix, transfer and primaries (what the
// decoder said, the rest guessed for the decoded size; see StatedColorimetry). Every step behind then reads the
// same description: a turn that swaps width and height would otherwise change GStreamer's size-dependent
// default matrix (640x360 is BT.601, 360x640 BT.709), and videoconvert would read an open matrix as limited range.
PadProbe PinColorimetry(GstPad* decoded);

}  // namespace engine
