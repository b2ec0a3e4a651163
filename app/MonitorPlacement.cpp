// Placing the two windows on the first two monitors, and the monitor count command.
#include "app/MonitorPlacement.h"

#include "app/WindowPlacement.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

void ShowWindowsOnMonitors(platform::TScreen& screen, platform::TForm& main, platform::TForm& mirror) {
    auto placement = PlaceWindows(screen.MonitorList(), main.BoundsRect(), mirror.BoundsRect());
    if (placement) {
        main.MoveTo(placement->main);
        mirror.MoveTo(placement->mirror);
    } else {
        platform::ShowInformation(
            "Esiste solo un monitor nel sistema, tutte le finestre verranno visualizzate su quello principale...");
    }
    mirror.Show();
}

void ShowMonitorCount(platform::TScreen& screen) {
    // The list as it stands now, so monitors plugged in or out since start-up count.
    platform::ShowInformation(MonitorCountMessage(screen.MonitorCount()));
}
