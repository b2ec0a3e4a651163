// The top-level Qt window of a form: reports what the window manager and the user do to it.
#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>

namespace platform {

class FormWindow : public QWidget {
public:
    struct Callbacks {
        std::function<void()> closeRequested;
        std::function<void()> moved;    // the frame moved (by the user, the window manager or us)
        std::function<void()> resized;  // the client area changed size
        std::function<void()> frameKnown;  // the window manager's frame margins became known or changed
    };

    explicit FormWindow(Callbacks callbacks);

    // The frame margins last seen, (0,0,0,0) before the window manager has framed the window.
    QMargins FrameMargins() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CheckFrame();

    Callbacks callbacks_;
    QMargins knownMargins_;
};

} // namespace platform
