#include "app/X11Session.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

void UseX11EvenInWaylandSessions() {
    // Overwritten, not defaulted: a session that exports QT_QPA_PLATFORM=wayland would otherwise
    // open both windows wherever the compositor likes, or abort where Qt's Wayland plug-in is missing.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // GStreamer's GL sink picks Wayland by itself when WAYLAND_DISPLAY is set, and could then not draw
    // into our X windows.
    setenv("GST_GL_WINDOW", "x11", 1);
}

bool X11DisplayAnswers() {
    // xcb_connect never returns null: a failed connection is an object in an error state.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    return xcb_connection_has_error(connection.get()) == 0;
}
