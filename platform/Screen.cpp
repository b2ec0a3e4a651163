/*
 * Turns Qt's screens into the program's own monitor records; a default TScreen keeps
 * DesktopMonitors as its source and calls it at each question.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

Rect ToRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

std::vector<TMonitor> DesktopMonitors() {
    std::vector<TMonitor> monitors;
    const auto screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        monitors.push_back({i, screens[i], ToRect(screens[i]->geometry()), ToRect(screens[i]->availableGeometry())});
    return monitors;
}

}  // namespace

TScreen::TScreen() : source_(DesktopMonitors) {}

TMonitor TScreen::MonitorOf(const Rect& window) const {
    // Qualified because the member's name hides the free function.
    return platform::MonitorOf(source_(), window);
}

}  // namespace platform
