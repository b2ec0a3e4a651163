#include "app/X11Session.h"

#include <xcb/xcb.h>

#include <cstdlib>

void UseX11EvenInWaylandSessions() {
    // Overwritten, not defaulted: a session that exports QT_QPA_PLATFORM=wayland would otherwise
    // open both windows wherever the compositor likes, or abort where Qt's Wayland plug-in is missing.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // GStreamer's GL sink picks Wayland by itself when WAYLAND_DISPLAY is set, and could then not draw
    // into our X windows.
    setenv("GST_GL_WINDOW", "x11", 1);
}

// xcb_connect never returns null: a failed connection is an object in an error state, freed alike.
X11DisplayHold::X11DisplayHold() : connection_(xcb_connect(nullptr, nullptr)) {}

X11DisplayHold::~X11DisplayHold() {
    xcb_disconnect(connection_);
}

bool X11DisplayHold::Answers() const {
    return xcb_connection_has_error(connection_) == 0;
}
