// How often the sound output is fed: every 40 ms, where an audio sink left alone is fed every 10.
#pragma once

#include <gst/gst.h>

namespace engine {

// The audio sink itself, or the one an automatic sink makes when it goes to READY.
void LengthenSoundPeriods(GstElement* audioRenderer);

}  // namespace engine
