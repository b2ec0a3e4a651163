// Placing the two windows on the first two monitors, and the monitor count command.
#include "app/PlayFileSnapShot.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

void TFormPlaySnap::FormShow(platform::TObject*) {
    platform::TScreen& screen = Application().Screen();
    std::vector<platform::TMonitor> monitors = screen.MonitorList();
    if (monitors.size() < 2) {
        platform::ShowInformation(
            "Esiste solo un monitor nel sistema, tutte le finestre verranno visualizzate su quello principale...");
    } else {
        FormPlaySnap->MoveTo(platform::FitToMonitor(FormPlaySnap->BoundsRect(), monitors[0].BoundsRect));
        Form1->MoveTo(platform::FitToMonitor(Form1->BoundsRect(), monitors[1].BoundsRect));
    }
    Form1->Show();
}

void TFormPlaySnap::Button4Click(platform::TObject*) {
    // The list as it stands now, so monitors plugged in or out since start-up count.
    platform::ShowInformation("Disponibile(i) " + std::to_string(Application().Screen().MonitorCount()) +
                              " monitor(s) nel sistema grafico di questo pc");
}
