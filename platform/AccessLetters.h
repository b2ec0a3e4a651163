// Gives each item of one menu level a distinct access letter, taken from its caption.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Returns the captions marked for Qt ('&' before the chosen letter, literal '&' doubled).
// A caption's first letter is preferred, then its other letters and digits in order; an item
// whose letters are all taken gets none. Separators ("-") are left alone.
std::vector<std::string> AssignAccessLetters(const std::vector<std::string>& captions);

}  // namespace platform
