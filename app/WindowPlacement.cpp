/*
 * Computes positions and message text only; the caller moves the windows and shows the box.
 */
#include "app/WindowPlacement.h"

std::optional<WindowPlacement> PlaceWindows(const std::vector<platform::TMonitor>& monitors,
                                            const platform::Rect& mainWindow, const platform::Rect& mirrorWindow) {
    // Guards the two indexed reads below; monitors after the second are ignored.
    if (monitors.size() < 2) return std::nullopt;
    return WindowPlacement{platform::FitToMonitor(mainWindow, monitors[0].BoundsRect),
                           platform::FitToMonitor(mirrorWindow, monitors[1].BoundsRect)};
}

std::string MonitorCountMessage(int count) {
    return "Disponibile(i) " + std::to_string(count) + " monitor(s) nel sistema grafico di questo pc";
}
