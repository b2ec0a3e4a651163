// The program's icon for its windows and taskbar entry: the square one of the desktop theme.
#pragma once

#include <QIcon>

// Every square size tools/make-icons made from MAINICON (16 to 256 pixels), so that a task switcher or
// a title bar picks the size it draws at instead of squeezing the 51x32 picture.
QIcon ProgramIcon();
