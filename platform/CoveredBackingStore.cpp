#include "platform/CoveredBackingStore.h"

#include <QBackingStore>
#include <QEvent>
#include <QMetaObject>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace platform {

CoveredBackingStore::CoveredBackingStore(QWidget& window) : window_(window) {
    window_.installEventFilter(this);
}

bool CoveredBackingStore::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::WinIdChange:
            case QEvent::Show:
                Watch(window_.windowHandle());
                break;
            case QEvent::UpdateRequest:
                // The paint it asks for runs when this event is handled: the check comes after it.
                CheckSoon();
                break;
            default:
                break;
        }
        return false;
    }
    if (watched != watched_) return false;
    if (event->type() == QEvent::Expose) {
        // Qt answers an expose with what its image holds, painting only what it knows to be out of date:
        // with the image gone, all of the window is.
        if (Released() && watched_->isExposed()) window_.update();
        CheckSoon();
    } else if (event->type() == QEvent::Resize) {
        // Qt paints the window at its new size at once, into a new image.
        CheckSoon();
    }
    return false;
}

bool CoveredBackingStore::Released() const {
    const QBackingStore* store = window_.backingStore();
    return store && store->size().isEmpty() && !window_.size().isEmpty();
}

void CoveredBackingStore::Watch(QWindow* window) {
    if (window == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = window;
    if (watched_) watched_->installEventFilter(this);
}

void CoveredBackingStore::CheckSoon() {
    if (checkQueued_) return;
    checkQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Check(); }, Qt::QueuedConnection);
}

void CoveredBackingStore::Check() {
    checkQueued_ = false;
    QBackingStore* store = window_.backingStore();
    if (!store || !window_.isVisible() || store->size().isEmpty() || !Covered()) return;
    // The paint before this has been flushed, and the X server reads the segment before it lets it go.
    store->resize(QSize(0, 0));
}

bool CoveredBackingStore::Covered() const {
    QRegion seen(window_.rect());
    for (const QWidget* child : window_.findChildren<QWidget*>()) {
        // Only windows drawn by someone else: Qt paints its own native children through this image too.
        if (child->isWindow() || !child->isVisible() || !child->testAttribute(Qt::WA_PaintOnScreen) ||
            !child->internalWinId())
            continue;
        seen -= QRect(child->mapTo(&window_, QPoint(0, 0)), child->size());
        if (seen.isEmpty()) return true;
    }
    return seen.isEmpty();
}

}  // namespace platform
