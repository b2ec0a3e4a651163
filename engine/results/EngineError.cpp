/*
 * Turns a failing HResult into an exception that carries the code, the caller's source location
 * and a readable message, while ThrowIfFailed passes other codes through.
 */
#include "engine/results/EngineError.h"

#include <cstdint>
#include <cstdio>

namespace engine {

namespace {
constexpr std::size_t kMaxTextLength = 255;
}

EDirectShowException::EDirectShowException(HResult code, std::source_location where)
    : std::runtime_error(MessageFor(code)), code_(code), where_(where) {}

std::string EDirectShowException::MessageFor(HResult code) {
    std::string text = ResultText(code);
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
    char hex[16];
    // Zero padding keeps eight digits: a code of 1 gives 00000001, and 0x80004005 gives 80004005.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(code));
    return text + " ($" + hex + ").";
}

HResult ThrowIfFailed(HResult code, std::source_location where) {
    if (Failed(code)) throw EDirectShowException(code, where);
    return code;
}

}  // namespace engine
