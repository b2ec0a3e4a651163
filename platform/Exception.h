// Base of the errors the program raises itself: a message and the place it was raised.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::source_location where = std::source_location::current())
        : std::runtime_error(message), where_(where) {}

    const std::source_location& Where() const { return where_; }

private:
    std::source_location where_;
};

// A layout description that cannot be read or applied.
class ELayoutError : public Exception {
public:
    using Exception::Exception;
};

// A component that cannot be made or configured.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace platform
