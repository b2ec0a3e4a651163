// Reports the media graph's steps to the program's test trace (a no-op unless a test asked for one).
#pragma once

#include <string_view>

namespace playback {

void TraceGraphStep(std::string_view step);

}  // namespace playback
