#include "app/X11Session.h"

#include <cstdlib>

void UseX11EvenInWaylandSessions() {
    // Overwritten, not defaulted: a session that exports QT_QPA_PLATFORM=wayland would otherwise
    // open both windows wherever the compositor likes, or abort where Qt's Wayland plug-in is missing.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // GStreamer's GL sink picks Wayland by itself when WAYLAND_DISPLAY is set, and could then not draw
    // into our X windows.
    setenv("GST_GL_WINDOW", "x11", 1);
}
