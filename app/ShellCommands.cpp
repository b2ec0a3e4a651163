// The shell's own commands.
#include "app/ShellCommands.h"

#include "platform/Dialogs.h"

void ShowAboutBox() {
    // Two lines joined by a lone carriage return; the box breaks at it.
    platform::ShowInformation(
        "BivoraPlayer, simply multi-monitor video player\r"
        "Visita https://bivora.example/player");
}
