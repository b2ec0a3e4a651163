// Small videos the surface tests make for themselves with gst-launch-1.0, once per run.
#pragma once

#include <string>

namespace surface_test {

// The folder is made on first use and removed at the end of the run.
std::string MediaPath(
    const std::string& name);  // "wide.mp4" (320x180), "anamorphic.mkv" (360x240 of 4:3 pixels), "sound.ogg" (no video)
void RemoveMedia();

}  // namespace surface_test
