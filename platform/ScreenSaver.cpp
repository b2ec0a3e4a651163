#include "platform/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {
const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
} // namespace

void TScreenSaverInhibitor::Inhibit(const std::string& reason) {
    if (how_ != Held::Not) return;
    if (InhibitThroughSession(reason)) how_ = Held::SessionService;
    else if (SuspendXServerSaver(true)) how_ = Held::XServer;
}

void TScreenSaverInhibitor::Release() {
    if (how_ == Held::SessionService) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "UnInhibit");
        call << cookie_;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    } else if (how_ == Held::XServer) {
        SuspendXServerSaver(false);
    }
    how_ = Held::Not;
    cookie_ = 0;
}

bool TScreenSaverInhibitor::InhibitThroughSession(const std::string& reason) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Inhibit");
    call << QCoreApplication::applicationName() << QString::fromStdString(reason);
    QDBusReply<std::uint32_t> reply = bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid()) return false;
    cookie_ = reply.value();
    return true;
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

} // namespace platform
