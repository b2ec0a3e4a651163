// Conversions between the UTF-8 the engine and dialogs use and the UTF-16 of the render-file operation.
#pragma once

#include <string>

namespace playback {

std::u16string WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::u16string& text);

}  // namespace playback
