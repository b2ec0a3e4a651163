// Each frame leaves the deinterlacer with the time it came in with, where yadif gets the first and the last
// frame of a run one frame wrong.
#pragma once

#include <gst/gst.h>

namespace engine {

// For as long as the element lives.
void KeepDeinterlacedFrameTimes(GstElement* deinterlacer);

}  // namespace engine
