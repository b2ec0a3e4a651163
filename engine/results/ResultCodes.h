// The engine's 32-bit result codes and the one English text that belongs to each.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

using HResult = std::int32_t;

namespace result {
inline constexpr HResult Ok = 0;
inline constexpr HResult NoEngineGraph = 1;
inline constexpr HResult DuplicateName = 0x0004022D;
// A file of which one kind of stream cannot be played: it is not played at all.
inline constexpr HResult VideoNotRendered = 0x00040257;
inline constexpr HResult AudioNotRendered = 0x00040258;
inline constexpr HResult Failure = static_cast<HResult>(0x80004005);
inline constexpr HResult NotImplemented = static_cast<HResult>(0x80004001);
inline constexpr HResult Pointer = static_cast<HResult>(0x80004003);
inline constexpr HResult FileNotFound = static_cast<HResult>(0x80070002);
inline constexpr HResult PathNotFound = static_cast<HResult>(0x80070003);
inline constexpr HResult AccessDenied = static_cast<HResult>(0x80070005);
inline constexpr HResult InvalidData = static_cast<HResult>(0x8007000D);
inline constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult ReadFault = static_cast<HResult>(0x8007001E);
inline constexpr HResult InvalidArgument = static_cast<HResult>(0x80070057);
inline constexpr HResult IsDirectory = static_cast<HResult>(0x8007010B);
inline constexpr HResult TimedOut = static_cast<HResult>(0x800705B4);
inline constexpr HResult ComponentMissing = static_cast<HResult>(0x80040154);
inline constexpr HResult AlreadyConnected = static_cast<HResult>(0x80040204);
inline constexpr HResult NotConnected = static_cast<HResult>(0x80040209);
inline constexpr HResult NotFound = static_cast<HResult>(0x80040216);
inline constexpr HResult CannotConnect = static_cast<HResult>(0x80040217);
inline constexpr HResult WrongState = static_cast<HResult>(0x80040227);
inline constexpr HResult InvalidFileFormat = static_cast<HResult>(0x8004022F);
inline constexpr HResult UnsupportedStream = static_cast<HResult>(0x80040265);
inline constexpr HResult NoRenderer = static_cast<HResult>(0x80040218);
}  // namespace result

// Negative codes are failures; zero and positive codes are successes (positive ones with a remark).
constexpr bool Failed(HResult code) {
    return code < 0;
}
constexpr bool Succeeded(HResult code) {
    return code >= 0;
}

// The text for a code; codes outside the table get a generic text for their kind.
std::string ResultText(HResult code);

}  // namespace engine
