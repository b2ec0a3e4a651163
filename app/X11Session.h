// The display server the program talks to: X11 always, through XWayland in a Wayland session.
#pragma once

// The two windows are placed on their monitors by position, which only X11 allows a client, and the
// video is embedded into their X windows. Call before the application object is made.
void UseX11EvenInWaylandSessions();

// Whether an X server answers at DISPLAY. Without one Qt's X11 platform aborts the process, so the
// program asks first and ends with a line of its own.
bool X11DisplayAnswers();
