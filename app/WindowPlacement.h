// Where the two windows go at start-up, and what the monitor count command says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Screen.h"

struct WindowPlacement {
    platform::Point main;
    platform::Point mirror;
};

// The main window onto the first monitor listed, the mirror onto the second; nothing with fewer
// than two monitors (both windows then stay where their layouts put them).
std::optional<WindowPlacement> PlaceWindows(const std::vector<platform::TMonitor>& monitors,
                                            const platform::Rect& mainWindow, const platform::Rect& mirrorWindow);

std::string MonitorCountMessage(int count);
