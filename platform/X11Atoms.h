// Names of the X server's atoms, for the few window-manager properties Qt does not set for us.
#pragma once

#include <xcb/xcb.h>

namespace platform {

// XCB_ATOM_NONE when the server cannot answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

// The program's connection to the X server, or nullptr when it does not run on X11.
xcb_connection_t* X11Connection();

}  // namespace platform
