/*
 * Gives another drawer a native window inside a Qt widget and keeps both sides agreed on its
 * place. The constructor turns off Qt's own painting, PlaceNow moves the window and waits for the
 * X server, and paint events are handed on to the callback.
 */
#include "platform/NativeChild.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

TNativeChild::TNativeChild(QWidget& parent, std::function<void()> exposed)
    : QWidget(&parent), exposed_(std::move(exposed)) {
    setAttribute(Qt::WA_NativeWindow);
    // Without this, Qt would make the ancestors native windows as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Qt never paints here: the drawer owns every pixel, and an erase would flash.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Clicks and the tooltip belong to the parent: events ignored here travel up to it.
    setContextMenuPolicy(Qt::NoContextMenu);
}

std::uintptr_t TNativeChild::NativeId() {
    return static_cast<std::uintptr_t>(winId());
}

void TNativeChild::PlaceNow(const QRect& area) {
    // An unchanged area costs no round trip.
    if (geometry() == area) return;
    setGeometry(area);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without X11, or before the native window exists, there is nothing to wait for.
    if (!x11 || !testAttribute(Qt::WA_WState_Created)) return;
    xcb_connection_t* connection = x11->connection();
    // A round trip: once the answer is back, the server has applied the new geometry.
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
}

QSize TNativeChild::DeviceSize() const {
    return size() * devicePixelRatioF();
}

TNativeChild::DeviceArea TNativeChild::ParentDeviceArea() const {
    const QWidget& area = *parentWidget();
    // Needs a native window above the parent.
    const QWidget& native = *area.nativeParentWidget();
    const qreal scale = devicePixelRatioF();
    const QPoint origin = area.mapTo(&native, QPoint(0, 0));
    const QPoint end = origin + QPoint(area.width(), area.height());
    QPoint deviceEnd = end * scale;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Scaling may miss the window's true edge: a width of 333 at 1.5 is 499.5, while X has a whole
    // number. So an end that touches the window's edge takes the size X reports, and other ends
    // stay scaled.
    if (scale != 1.0 && x11 && native.testAttribute(Qt::WA_WState_Created) &&
        (end.x() == native.width() || end.y() == native.height())) {
        xcb_connection_t* connection = x11->connection();
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> window(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(native.winId())), nullptr),
            &std::free);
        if (window) {
            if (end.x() == native.width()) deviceEnd.setX(window->width);
            if (end.y() == native.height()) deviceEnd.setY(window->height);
        }
    }
    const QPoint deviceOrigin = origin * scale;
    // The difference of two rounded edges, not a scaled width: 3 to 6 at 1.5 runs from 5 to 9, so
    // 4 pixels, where the width 3 alone would round to 5.
    const QPoint deviceSize = deviceEnd - deviceOrigin;
    return {origin, deviceOrigin, QSize(deviceSize.x(), deviceSize.y())};
}

void TNativeChild::paintEvent(QPaintEvent*) {
    if (exposed_) exposed_();
}

}  // namespace platform
