// The text rules of the message boxes: line breaking and the exception box's full stop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Breaks a message into lines: a carriage return, a line feed or the pair of them starts a new
// line, and words wrap so that no line is wider than maxWidth (a single longer word keeps a line
// of its own). `width` measures a piece of text in pixels.
std::vector<std::string> BreakMessageLines(const std::string& message, int maxWidth,
                                           const std::function<int(const std::string&)>& width);

// The exception box shows the message with a full stop added when its last character sorts
// after the full stop.
std::string ExceptionBoxText(const std::string& message);

}  // namespace platform
