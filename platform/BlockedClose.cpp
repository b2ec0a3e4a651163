#include "platform/BlockedClose.h"

#include <QApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Form.h"

namespace platform {
namespace {

xcb_atom_t Atom(const char* name) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return XCB_ATOM_NONE;
    xcb_connection_t* connection = x11->connection();
    auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

BlockedClose::BlockedClose(std::function<TForm*(unsigned long)> formOf, std::function<void(TForm&)> close)
    : formOf_(std::move(formOf)), close_(std::move(close)) {
    retry_.setInterval(50);
    QObject::connect(&retry_, &QTimer::timeout, [this] { CloseOnceUnblocked(); });
}

// Qt drops a close request for a window that a modal box blocks. One that arrives while the main
// thread is busy (a render) is read only inside the next box's loop, so the user's close would be lost.
bool BlockedClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    auto* client = static_cast<xcb_client_message_event_t*>(message);
    if (!protocolsAtom_) {
        protocolsAtom_ = Atom("WM_PROTOCOLS");
        deleteWindowAtom_ = Atom("WM_DELETE_WINDOW");
    }
    if (client->type != protocolsAtom_ || client->data.data32[0] != deleteWindowAtom_) return false;
    QWidget* modal = QApplication::activeModalWidget();
    TForm* form = formOf_(client->window);
    if (!modal || !form || &form->Window() == modal) return false;
    pending_ = form;
    retry_.start();
    return false;
}

void BlockedClose::CloseOnceUnblocked() {
    if (QApplication::activeModalWidget() || !pending_) return;
    retry_.stop();
    TForm* form = pending_;
    pending_ = nullptr;
    close_(*form);
}

} // namespace platform
