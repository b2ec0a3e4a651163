// A form's window: showing, hiding, its state, its geometry and its snapping to the monitor's edges.
#include "platform/Form.h"

#include <QTimer>
#include <QWindow>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/FormWindow.h"
#include "platform/Taskbar.h"

namespace platform {

namespace {
// How long the frame must rest after its last move before it snaps: longer than the gap between the
// moves of a drag, short enough not to be seen.
constexpr int kSnapDelayMilliseconds = 40;
// How long the frame must rest after a change before the client size follows it.
constexpr int kFrameSettleMilliseconds = 100;
}  // namespace

TForm::TForm(TApplication& application) : TComponent(nullptr), application_(application) {
    window_ = std::make_unique<FormWindow>(FormWindow::Callbacks{
        [this] { application_.Invoke([this] { Close(); }); },
        [this] {
            // The window manager moves the frame during a drag and ignores us meanwhile: snap once
            // the frame has come to rest.
            if (screenSnap_ && window_->isVisible() && NormalState()) snapTimer_->start();
        },
        [this] { Realign(); },
        // Maximising and restoring change the frame too, and its new margins can come a moment before the new
        // state: followed at once, the normal size was set from a maximised frame (2 px wider and 6 taller in
        // openbox, which then kept that size to restore to). The frame is followed once the changes rest.
        [this] { frameTimer_->start(); },
        [this] { OpenMenuFromKeyboard(); },
        [this](Qt::WindowStates previous) { StateChanged(previous); },
        [this] { application_.FormActivated(*this); },
    });
    snapTimer_ = std::make_unique<QTimer>();
    snapTimer_->setSingleShot(true);
    snapTimer_->setInterval(kSnapDelayMilliseconds);
    QObject::connect(snapTimer_.get(), &QTimer::timeout, [this] { Snap(); });
    frameTimer_ = std::make_unique<QTimer>();
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(kFrameSettleMilliseconds);
    QObject::connect(frameTimer_.get(), &QTimer::timeout, [this] { ApplyGeometry(); });
}

TForm::~TForm() {
    // Components go before the window their widgets live in, the last created first.
    while (!components_.empty()) components_.pop_back();
}

QWidget& TForm::Window() {
    return *window_;
}

void TForm::CreateHandle() {
    ApplyGeometry();
}

void TForm::Show() {
    if (window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    if (onShow_) application_.Invoke([this] { onShow_(this); });
    if (!shownOnce_) PlaceBeforeMapping();
    if (!taskbarEntry_) KeepOffTaskbar(*window_);
    window_->show();
    if (!taskbarEntry_) KeepOffTaskbar(*window_);
    shownOnce_ = true;
    window_->raise();
    window_->activateWindow();
}

void TForm::Hide() {
    window_->hide();
}

void TForm::Minimize() {
    if (window_->isVisible() && !Minimized()) window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
}

void TForm::Restore() {
    if (!window_->isVisible()) return;
    if (Minimized()) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        return;
    }
    // Qt's idea of the state can cross the window manager's iconify under load: Qt reads the window as
    // normal while it is still unmapped, and asking for the normal state again does nothing. Passing
    // through the minimised state makes Qt map the window, which takes it out of its icon.
    QWindow* native = window_->windowHandle();
    if (native && !native->isExposed()) {
        const Qt::WindowStates state = window_->windowState();
        native->setWindowState(Qt::WindowMinimized);
        native->setWindowStates(state);
    }
}

bool TForm::Minimized() const {
    return window_->windowState() & Qt::WindowMinimized;
}

bool TForm::NormalState() const {
    return !(window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool TForm::Visible() const {
    return window_->isVisible();
}

void TForm::Close() {
    TCloseAction action = this == application_.MainForm() ? TCloseAction::caFree : TCloseAction::caHide;
    if (onClose_) onClose_(this, action);
    if (action == TCloseAction::caNone) return;
    if (this == application_.MainForm())
        application_.Terminate();
    else if (action == TCloseAction::caMinimize)
        window_->showMinimized();
    else
        Hide();
}

Rect TForm::BoundsRect() const {
    if (!shownOnce_) return bounds_;
    QRect frame = window_->frameGeometry();
    return {frame.x(), frame.y(), bounds_.width, bounds_.height};
}

void TForm::MoveTo(Point topLeft) {
    bounds_.left = topLeft.x;
    bounds_.top = topLeft.y;
    window_->move(topLeft.x, topLeft.y);
}

// Left/Top/Width/Height are the outer frame. Qt hands the place of a window that does not exist yet
// to the window manager as its frame's (north-west gravity), which holds whatever frame it draws; so
// the system window is made only at the first showing, after the placement. The client size needs
// the frame itself: the window manager says beforehand what it will draw, so the window appears at
// its size at once; one that does not say is taken to draw none, and the size follows its frame
// once seen.
void TForm::PlaceBeforeMapping() {
    QMargins frame = application_.WindowFrame();
    requestedClient_ = QSize(std::max(1, bounds_.width - frame.left() - frame.right()),
                             std::max(1, bounds_.height - frame.top() - frame.bottom()));
    window_->resize(requestedClient_);
    window_->move(bounds_.left, bounds_.top);
}

// Once the window manager's frame is known or changes, the client size follows so that the outer
// size stays.
void TForm::ApplyGeometry() {
    if (!NormalState()) return;  // the window manager owns a maximised or minimised window's geometry
    QMargins frame = window_->FrameMargins();
    int clientWidth = std::max(1, bounds_.width - frame.left() - frame.right());
    int clientHeight = std::max(1, bounds_.height - frame.top() - frame.bottom());
    requestedClient_ = QSize(clientWidth, clientHeight);
    if (window_->size() != requestedClient_) window_->resize(requestedClient_);
    if (!shownOnce_) window_->move(bounds_.left, bounds_.top);
}

void TForm::Realign() {
    QRect client = window_->rect();
    for (TControl* control : clientAligned_) control->Widget().setGeometry(client);
    // A size other than the one asked for is the user's: the outer size follows it. A maximised
    // window's size is the window manager's, and restoring brings the old one back.
    if (shownOnce_ && NormalState() && window_->size() != requestedClient_) {
        requestedClient_ = window_->size();
        QMargins frame = window_->FrameMargins();
        bounds_.width = window_->width() + frame.left() + frame.right();
        bounds_.height = window_->height() + frame.top() + frame.bottom();
    }
}

void TForm::Snap() {
    if (!screenSnap_ || !window_->isVisible() || !NormalState()) return;
    QRect frame = window_->frameGeometry();
    Rect current{frame.x(), frame.y(), frame.width(), frame.height()};
    Point snapped = SnapToWorkArea(current, application_.Screen().MonitorOf(current).WorkareaRect, snapBuffer_);
    bounds_.left = current.left;
    bounds_.top = current.top;
    if (snapped != Point{current.left, current.top}) MoveTo(snapped);
}

void TForm::StateChanged(Qt::WindowStates previous) {
    // A move that came with maximising or restoring is the window manager's, not a drop to snap.
    snapTimer_->stop();
    bool minimized = Minimized();
    if (minimized != bool(previous & Qt::WindowMinimized)) application_.FormMinimizedChanged(*this, minimized);
}

void TForm::OpenMenuFromKeyboard() {
    for (TControl* control : clientAligned_)
        if (control->PopupAtCentre()) return;
}

}  // namespace platform
