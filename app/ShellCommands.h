// The shell's own commands.
#pragma once

void ShowAboutBox();
