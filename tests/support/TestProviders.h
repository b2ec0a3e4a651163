// Stand-in provider filters for the tests: a BGR pass-through and a video sink.
#pragma once

#include "engine/graph/Filter.h"

namespace engine {

// A bin that accepts only packed 24-bit BGR video and passes it on unchanged ("sink" -> "src");
// its identity child "Tap Pass" emits "handoff" for every frame.
Filter MakeTestTapFilter();
// A sink that takes any video and shows nothing, paced by the clock.
Filter MakeTestRendererFilter();

}  // namespace engine
