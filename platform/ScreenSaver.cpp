#include "platform/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {
const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";

void UnInhibitThroughSession(std::uint32_t cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "UnInhibit");
    call << cookie;
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}
}  // namespace

TScreenSaverInhibitor::TScreenSaverInhibitor() = default;

TScreenSaverInhibitor::~TScreenSaverInhibitor() {
    // A question still on its way is dropped with its watcher; the service lets an inhibition go
    // when its owner leaves the bus.
    Release();
}

void TScreenSaverInhibitor::Inhibit(const std::string& reason) {
    wanted_ = true;
    if (how_ != Held::Not) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        HoldThroughXServer();
        return;
    }
    // No service on the bus is an error answer like any other, so no separate look-up first.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Inhibit");
    call << QCoreApplication::applicationName() << QString::fromStdString(reason);
    how_ = Held::AskingSession;
    pending_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
    QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, pending_.get(),
                     [this](QDBusPendingCallWatcher* answer) { SessionAnswered(answer); });
}

void TScreenSaverInhibitor::Release() {
    wanted_ = false;
    if (how_ == Held::SessionService)
        UnInhibitThroughSession(cookie_);
    else if (how_ == Held::XServer)
        SuspendXServerSaver(false);
    // While the bus has not answered, the answer decides: a cookie that comes is handed back.
    if (how_ != Held::AskingSession) how_ = Held::Not;
    cookie_ = 0;
}

void TScreenSaverInhibitor::SessionAnswered(QDBusPendingCallWatcher* answer) {
    QDBusPendingReply<std::uint32_t> reply = *answer;
    // The watcher is inside its own signal: it goes when the loop next runs.
    pending_.release()->deleteLater();
    how_ = Held::Not;
    if (reply.isValid()) {
        if (wanted_) {
            cookie_ = reply.value();
            how_ = Held::SessionService;
        } else {
            UnInhibitThroughSession(reply.value());
        }
        return;
    }
    if (wanted_) HoldThroughXServer();
}

void TScreenSaverInhibitor::HoldThroughXServer() {
    if (SuspendXServerSaver(true)) {
        how_ = Held::XServer;
        return;
    }
    how_ = Held::Not;
    if (OnInhibitFailed) OnInhibitFailed();
}

bool TScreenSaverInhibitor::SuspendXServerSaver(bool suspend) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Suspension came with version 1.1 of the extension.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) ||
        !XScreenSaverQueryVersion(display, &major, &minor) || (major == 1 && minor < 1) || major < 1)
        return false;
    XScreenSaverSuspend(display, suspend ? True : False);
    XFlush(display);
    return true;
}

}  // namespace platform
