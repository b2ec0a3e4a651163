// The display server the program talks to: X11 always, through XWayland in a Wayland session.
#pragma once

// The two windows are placed on their monitors by position, which only X11 allows a client, and the
// video is embedded into their X windows. Call before the application object is made.
void UseX11EvenInWaylandSessions();

// While one lives, a lost X server ends the process once, with code 1, from whichever thread sees it
// first: Qt's event thread, the main thread or the video sink's streaming thread. Make it once Qt's
// connection is open (after the application object), and let it go before the application object.
// Xlib's handler stays afterwards: a connection that breaks while the windows go still ends at once.
class DisplayLossExit {
public:
    DisplayLossExit();
    ~DisplayLossExit();
    DisplayLossExit(const DisplayLossExit&) = delete;
    DisplayLossExit& operator=(const DisplayLossExit&) = delete;
};
