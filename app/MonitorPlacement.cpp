// Placing the two windows on the first two monitors, and the monitor count command.
#include "app/PlayFileSnapShot.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

void TFormPlaySnap::FormShow(platform::TObject*) {
    auto placement = PlaceWindows(Application().Screen().MonitorList(), FormPlaySnap->BoundsRect(), Form1->BoundsRect());
    if (placement) {
        FormPlaySnap->MoveTo(placement->main);
        Form1->MoveTo(placement->mirror);
    } else {
        platform::ShowInformation(
            "Esiste solo un monitor nel sistema, tutte le finestre verranno visualizzate su quello principale...");
    }
    Form1->Show();
}

void TFormPlaySnap::Button4Click(platform::TObject*) {
    // The list as it stands now, so monitors plugged in or out since start-up count.
    platform::ShowInformation(MonitorCountMessage(Application().Screen().MonitorCount()));
}
