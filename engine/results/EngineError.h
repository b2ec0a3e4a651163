// The error raised for an engine failure code: the code's text followed by the code in hexadecimal.
#pragma once

#include "engine/results/ResultCodes.h"

#include <source_location>
#include <stdexcept>
#include <string>

namespace engine {

class EDirectShowException : public std::runtime_error {
public:
    explicit EDirectShowException(HResult code, std::source_location where = std::source_location::current());

    HResult Code() const { return code_; }
    const std::source_location& Where() const { return where_; }

    // "<text> ($XXXXXXXX).", the text cut to 255 characters.
    static std::string MessageFor(HResult code);

private:
    HResult code_;
    std::source_location where_;
};

// Throws when the code is a failure; returns it otherwise.
HResult ThrowIfFailed(HResult code, std::source_location where = std::source_location::current());

}  // namespace engine
