// Keeps a window off the desktop's taskbar, so the program has one entry there.
#pragma once

class QWidget;

namespace platform {

// On X11 the window manager clears the state when the window is unmapped: call before every show.
void KeepOffTaskbar(QWidget& window);

}  // namespace platform
