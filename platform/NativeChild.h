// A child widget with a native window of its own, which another drawer (a video sink) paints into.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace platform {

class TNativeChild : public QWidget {
public:
    // exposed runs on the main thread whenever the window needs its picture again.
    TNativeChild(QWidget& parent, std::function<void()> exposed);

    // The native window's id, made now if it does not exist yet.
    std::uintptr_t NativeId();
    // Moves and sizes the window and waits until the display server has done it, so that a drawer
    // on another connection that asks for the window's size next gets the new one.
    void PlaceNow(const QRect& area);
    // The size in device pixels.
    QSize DeviceSize() const;

    // The parent widget's area within the native window it is drawn in (the top-level's): where it
    // begins there in logical and in device pixels, and its size in device pixels, which at a
    // fractional scale is not simply the logical size scaled (an edge that meets the window's own is
    // where the X window ends).
    struct DeviceArea {
        QPoint logicalOrigin;
        QPoint deviceOrigin;
        QSize deviceSize;
    };
    DeviceArea ParentDeviceArea() const;

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> exposed_;
};

}  // namespace platform
