// The commands that place the two windows on the monitors and tell how many monitors there are.
#pragma once

namespace platform {
class TForm;
class TScreen;
}  // namespace platform

// The main window onto the first monitor, the mirror onto the second (a box when there is only one);
// the mirror is shown either way.
void ShowWindowsOnMonitors(platform::TScreen& screen, platform::TForm& main, platform::TForm& mirror);

void ShowMonitorCount(platform::TScreen& screen);
