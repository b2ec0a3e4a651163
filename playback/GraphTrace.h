// Reports the media graph's steps to its host's trace and runs listeners under its host's guard.
#pragma once

#include <functional>
#include <string_view>

#include "playback/GraphHost.h"

namespace playback {

void TraceGraphStep(const GraphHost& host, std::string_view step);
void InvokeListener(const GraphHost& host, const std::function<void()>& handler);

}  // namespace playback
