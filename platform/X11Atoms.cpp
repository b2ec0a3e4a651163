/*
 * Reaches the X server beneath Qt: its connection, and atoms looked up by name.
 */
#include "platform/X11Atoms.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // The 0 has the server create a missing atom.
    auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // Waits for the server's answer, which xcb allocates with malloc, hence free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace platform
