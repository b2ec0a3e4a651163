/*
 * Both conversions pass through QString, which holds UTF-16 and reads and writes std::string as
 * UTF-8.
 */
#include "playback/WideText.h"

#include <QString>

namespace playback {

std::u16string WideFromUtf8(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

std::string Utf8FromWide(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

}  // namespace playback
