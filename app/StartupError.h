// The text of the box that reports an error which stopped the program from starting.
#pragma once

#include <exception>
#include <string>

// Names the kind of error and where it was raised, then gives its message.
std::string StartupErrorText(const std::exception& error);
