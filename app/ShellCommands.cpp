// The shell's own commands: About and exit.
#include "app/PlayFileSnapShot.h"
#include "platform/Dialogs.h"

void TFormPlaySnap::AboutBivoraPlayer1Click(platform::TObject*) {
    // Two lines joined by a lone carriage return; the box breaks at it.
    platform::ShowInformation("BivoraPlayer, simply multi-monitor video player\r"
                              "Visita https://bivora.example/player");
}

void TFormPlaySnap::Esci1Click(platform::TObject*) { FormPlaySnap->Close(); }
