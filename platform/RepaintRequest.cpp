#include "platform/RepaintRequest.h"

#include <QMetaObject>
#include <QWidget>

namespace platform {

void RepaintRequest::Request() {
    if (pending_.exchange(true, std::memory_order_acq_rel)) return;
    queued_.fetch_add(1, std::memory_order_relaxed);
    // The widget is the context: a call still queued when it goes is dropped.
    QMetaObject::invokeMethod(
        &widget_,
        [this] {
            // Cleared before the paint, so a change made during it asks for another one.
            pending_.store(false, std::memory_order_release);
            widget_.update();
        },
        Qt::QueuedConnection);
}

}  // namespace platform
