#include "platform/Geometry.h"

#include <cstdlib>

namespace platform {

Point FitToMonitor(const Rect& window, const Rect& monitor) {
    Point result{window.left, window.top};
    if (monitor.Right() < window.Right()) result.x = monitor.Right() - window.width;
    // Tested against the current left, not the result above: a window wider than the monitor that
    // started left of it ends on its left edge.
    if (monitor.left > window.left) result.x = monitor.left;
    if (monitor.Bottom() < window.Bottom()) result.y = monitor.Bottom() - window.height;
    if (monitor.top > window.top) result.y = monitor.top;
    return result;
}

Point SnapToWorkArea(const Rect& window, const Rect& workArea, int distance) {
    Point result{window.left, window.top};
    if (std::abs(window.left - workArea.left) < distance) result.x = workArea.left;
    if (std::abs(window.Right() - workArea.Right()) < distance) result.x = workArea.Right() - window.width;
    if (std::abs(window.top - workArea.top) < distance) result.y = workArea.top;
    if (std::abs(window.Bottom() - workArea.Bottom()) < distance) result.y = workArea.Bottom() - window.height;
    return result;
}

}  // namespace platform
