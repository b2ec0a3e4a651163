/*
 * Learns the window manager's frame size over X11 by asking about a throwaway window.
 * ProbeFrameExtents first checks that the request is listed as supported, then sends it and polls
 * the probe window's property until an answer or the deadline comes. Each failure ends in nullopt,
 * so callers have one case to handle.
 */
#include "platform/FrameExtents.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/X11Atoms.h"

namespace platform {
namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// The length counts 32-bit units, not bytes. A failed request gives a null Reply, which callers
// must test before reading; otherwise the reply is released with free, as xcb requires.
Reply Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, std::uint32_t length) {
    auto cookie = xcb_get_property(connection, 0, window, name, XCB_ATOM_ANY, 0, length);
    return Reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
}

bool Offered(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
    Reply supported = Property(connection, root, InternAtom(connection, "_NET_SUPPORTED"), 4096);
    // A property that is not set comes back as a reply with format 0, so this test covers it too.
    if (!supported || supported->format != 32) return false;
    auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    // The value length is in bytes and an atom takes four: 320 bytes hold 80 atoms.
    int count = xcb_get_property_value_length(supported.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == request) return true;
    return false;
}

// How long a window manager that offers the request gets to answer it, and how often we look.
constexpr auto kExtentsWait = std::chrono::milliseconds(200);
constexpr auto kExtentsPoll = std::chrono::milliseconds(1);

// Looks at least once, then about every millisecond until the deadline. Only a complete answer
// counts: four 32-bit values, 16 bytes.
std::optional<QMargins> WaitForExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents) {
    auto deadline = std::chrono::steady_clock::now() + kExtentsWait;
    do {
        Reply answer = Property(connection, window, extents, 4);
        if (answer && answer->format == 32 && xcb_get_property_value_length(answer.get()) == 16) {
            auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
            // left, right, top, bottom
            return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                            static_cast<int>(v[3]));
        }
        std::this_thread::sleep_for(kExtentsPoll);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

}  // namespace

std::optional<QMargins> ProbeFrameExtents() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return std::nullopt;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
    // Leaving here when the request is not offered saves waiting out the full 200 ms.
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !Offered(connection, screen->root, request))
        return std::nullopt;

    // A window of its own: the window manager's answer leaves traces on the window asked about,
    // and openbox was seen to place a real window asked about by its own rule afterwards.
    xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens for requests from clients.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    std::optional<QMargins> answer = WaitForExtents(connection, probe, extents);
    xcb_destroy_window(connection, probe);
    // No reply is awaited after this, so without the flush the destroy request could stay in xcb's
    // buffer.
    xcb_flush(connection);
    return answer;
}

}  // namespace platform
