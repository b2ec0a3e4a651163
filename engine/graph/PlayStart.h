// How the graph goes to play and to pause so that the first picture comes out with its sound, not before it.
#pragma once

#include <gst/gst.h>

namespace engine {

// Before going to PLAYING: no sink shows its prerolled frame ahead of the clock, and the graph waits for the
// audio output to start before the first frame's time comes (without sound, as long as a sound output would).
void PrepareToPlay(GstElement* pipeline);
// Before going to PAUSED: the prerolled frame is what a paused graph shows.
void PrepareToPause(GstElement* pipeline);

}  // namespace engine
