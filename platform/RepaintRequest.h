// A repaint of one widget that any thread may ask for: returns at once, and requests not yet carried out merge.
#pragma once

#include <atomic>

class QWidget;

namespace platform {

class RepaintRequest {
public:
    explicit RepaintRequest(QWidget& widget) : widget_(widget) {}

    // Any thread. Queues one call to the widget's thread unless one is already waiting.
    void Request();
    // How many calls have been queued so far (each one paints once).
    unsigned long Queued() const { return queued_.load(std::memory_order_relaxed); }

private:
    QWidget& widget_;
    std::atomic<bool> pending_{false};
    std::atomic<unsigned long> queued_{0};
};

}  // namespace platform
