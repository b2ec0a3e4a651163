// The monitor list as the program sees it, read afresh at every question.
#pragma once

#include <functional>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

struct TMonitor {
    int MonitorNum = 0;  // index in the list
    const void* Handle = nullptr;
    Rect BoundsRect;    // the full rectangle, taskbar included
    Rect WorkareaRect;  // less docked bars; edge snapping uses this
};

class TScreen {
public:
    using MonitorSource = std::function<std::vector<TMonitor>()>;

    // Reads the desktop's monitors in the system's order (Qt puts the primary first).
    TScreen();
    // A fixed list, for rules that need layouts a test display cannot have.
    explicit TScreen(MonitorSource source) : source_(std::move(source)) {}

    int MonitorCount() const { return static_cast<int>(source_().size()); }
    TMonitor Monitors(int index) const { return source_().at(static_cast<std::size_t>(index)); }
    std::vector<TMonitor> MonitorList() const { return source_(); }

    // The monitor a window lies on: the one it overlaps most, else the nearest.
    TMonitor MonitorOf(const Rect& window) const;

private:
    MonitorSource source_;
};

TMonitor MonitorOf(const std::vector<TMonitor>& monitors, const Rect& window);

}  // namespace platform
