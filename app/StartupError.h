// The text of the box that reports an error which stopped the program from starting.
#pragma once

#include <exception>
#include <string>

// Names the kind of error and where it was raised, then gives its message.
std::string StartupErrorText(const std::exception& error);

// The line that says the program cannot start because no X11 display answers; display is DISPLAY's value
// or null when it is not set.
std::string NoDisplayText(const char* display);
