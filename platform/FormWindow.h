// The top-level Qt window of a form: reports what the window manager and the user do to it.
#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>

#include "platform/CoveredBackingStore.h"

namespace platform {

class FormWindow : public QWidget {
public:
    struct Callbacks {
        std::function<void()> closeRequested;
        std::function<void()> moved;       // the frame moved (by the user, the window manager or us)
        std::function<void()> resized;     // the client area changed size
        std::function<void()> frameKnown;  // the window manager's frame margins became known or changed
        std::function<void()> menuKey;     // the Menu key or Shift+F10, which no child took
        std::function<void(Qt::WindowStates previous)> stateChanged;  // minimised, maximised, restored...
        std::function<void()> activated;
    };

    explicit FormWindow(Callbacks callbacks);

    // The frame margins last seen, (0,0,0,0) before the window manager has framed the window.
    QMargins FrameMargins() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CheckFrame();

    Callbacks callbacks_;
    QMargins knownMargins_;
    CoveredBackingStore store_{*this};
};

}  // namespace platform
