// Puts one element between a pad and the pad it feeds, or leaves the link as it was.
#pragma once

#include <gst/gst.h>

namespace engine {

// upstream keeps feeding its old peer when the element's pads cannot take the place; false then, and when
// upstream feeds nothing. The element's input pad takes upstream, its "src" pad feeds the old peer.
bool SpliceAfter(GstPad* upstream, GstElement* stage, const char* input = "sink");

}  // namespace engine
