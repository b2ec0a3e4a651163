/*
 * Picks the monitor a window belongs to: the one it overlaps by the largest area or, when it
 * overlaps none, the nearest. Ties keep the earlier monitor in the list, and an empty list gives a
 * default TMonitor.
 */
#include <algorithm>
#include <limits>

#include "platform/Screen.h"

namespace platform {
namespace {

long long Overlap(const Rect& a, const Rect& b) {
    long long w = std::min(a.Right(), b.Right()) - std::max(a.left, b.left);
    long long h = std::min(a.Bottom(), b.Bottom()) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// The gap along each axis counts, 0 where the spans meet: 30 across and 40 down give 900 + 1600 =
// 2500.
long long DistanceSquared(const Rect& a, const Rect& b) {
    long long dx = std::max({0, b.left - a.Right(), a.left - b.Right()});
    long long dy = std::max({0, b.top - a.Bottom(), a.top - b.Bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

TMonitor MonitorOf(const std::vector<TMonitor>& monitors, const Rect& window) {
    if (monitors.empty()) return {};
    const TMonitor* best = &monitors.front();
    // Below any overlap, so the first monitor is taken even when its own is 0.
    long long bestOverlap = -1;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const TMonitor& monitor : monitors) {
        long long overlap = Overlap(monitor.BoundsRect, window);
        long long distance = DistanceSquared(monitor.BoundsRect, window);
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
            best = &monitor;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return *best;
}

}  // namespace platform
