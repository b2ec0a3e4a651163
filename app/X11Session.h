// The display server the program talks to: X11 always, through XWayland in a Wayland session.
#pragma once

// The two windows are placed on their monitors by position, which only X11 allows a client, and the
// video is embedded into their X windows. Call before the application object is made.
void UseX11EvenInWaylandSessions();

struct xcb_connection_t;

// A connection of our own to the X server at DISPLAY, made before Qt's. Without a server Qt's X11
// platform aborts the process, so the program asks first and ends with a line of its own. Keep it
// until the application object has made Qt's connection: a server started without -noreset (xvfb-run,
// a bare Xorg) resets when its last client leaves, and Qt's connection, made in that moment, fails.
class X11DisplayHold {
public:
    X11DisplayHold();
    ~X11DisplayHold();
    X11DisplayHold(const X11DisplayHold&) = delete;
    X11DisplayHold& operator=(const X11DisplayHold&) = delete;

    bool Answers() const;

private:
    xcb_connection_t* connection_ = nullptr;
};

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
