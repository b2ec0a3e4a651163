/*
 * Turns Qt's window events into the callbacks handed over at construction. The move, resize and
 * state handlers let QWidget act first, then call out. CheckFrame runs from several events and
 * compares the frame margins with those last seen, so frameKnown is called only on a change. Any
 * callback may be left empty.
 */
#include "platform/FormWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace platform {

FormWindow::FormWindow(Callbacks callbacks) : QWidget(nullptr, Qt::Window), callbacks_(std::move(callbacks)) {}

// QRect's right() is left + width - 1, but the two offsets cancel out: a frame at 100, 208 wide,
// around a client at 104, 200 wide, gives 307 - 303 = 4 on the right.
QMargins FormWindow::FrameMargins() const {
    QRect frame = frameGeometry();
    QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: the main form ends the run, others hide. Qt must not close on its own.
    event->ignore();
    if (callbacks_.closeRequested) callbacks_.closeRequested();
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Comes before the moved callback, so that a changed frame is reported ahead of the move.
    CheckFrame();
    if (callbacks_.moved) callbacks_.moved();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    CheckFrame();
    if (callbacks_.resized) callbacks_.resized();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    bool menuKey =
        event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey || !callbacks_.menuKey) return QWidget::keyPressEvent(event);
    event->accept();
    callbacks_.menuKey();
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && callbacks_.stateChanged)
        callbacks_.stateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
}

bool FormWindow::event(QEvent* event) {
    bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && callbacks_.activated) callbacks_.activated();
    // The window manager reports its frame a few ms after mapping, without a move or resize.
    if (event->type() == QEvent::Expose || event->type() == QEvent::Show || event->type() == QEvent::UpdateRequest ||
        event->type() == QEvent::WindowActivate || event->type() == QEvent::Paint)
        CheckFrame();
    return result;
}

void FormWindow::CheckFrame() {
    QMargins margins = FrameMargins();
    if (margins == knownMargins_) return;
    // Stored before the call: if the callback moves or resizes the window, the nested CheckFrame
    // finds equal margins and stops.
    knownMargins_ = margins;
    if (callbacks_.frameKnown) callbacks_.frameKnown();
}

}  // namespace platform
