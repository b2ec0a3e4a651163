/*
 * Checks the kind of a parsed layout value before handing it out as a C++ type. A mismatch ends in
 * WrongKind, which throws with the line and the property's name, so no reader falls back to a
 * default. IntValue reads through IntegerValue, and ColorValue reads names through
 * IdentifierValue.
 */
#include "platform/PropertyValues.h"

#include <limits>
#include <map>

#include "platform/Exception.h"

namespace platform {
namespace {

[[noreturn]] void WrongKind(const LayoutProperty& property, const char* wanted) {
    throw ELayoutError("layout line " + std::to_string(property.line) + ": " + property.name + " needs " + wanted);
}

}  // namespace

std::int64_t IntegerValue(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::Integer) WrongKind(property, "a number");
    return property.value.integer;
}

int IntValue(const LayoutProperty& property) {
    std::int64_t value = IntegerValue(property);
    // Compared while still 64 bits wide: 2147483648 is refused here, where the cast alone would
    // make it negative.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        WrongKind(property, "a number in range");
    return static_cast<int>(value);
}

bool BoolValue(const LayoutProperty& property) {
    if (property.value.kind == LayoutValue::Kind::Identifier) {
        if (property.value.text == "True") return true;
        if (property.value.text == "False") return false;
    }
    // Reached by other kinds, such as the number 1, and by other spellings: the match is
    // case-sensitive.
    WrongKind(property, "True or False");
}

const std::string& StringValue(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::String) WrongKind(property, "a string");
    return property.value.text;
}

const std::string& IdentifierValue(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::Identifier) WrongKind(property, "a name");
    return property.value.text;
}

std::uint32_t ColorValue(const LayoutProperty& property) {
    // The desktop's colours for the named system colours; the program draws nothing else with them.
    static const std::map<std::string, std::uint32_t> kNamed = {
        {"clBlack", 0x000000},  {"clWhite", 0xFFFFFF},      {"clBtnFace", 0xF0F0F0},
        {"clWindow", 0xFFFFFF}, {"clWindowText", 0x000000}, {"clRed", 0xFF0000},
    };
    if (property.value.kind == LayoutValue::Kind::Integer) {
        // Swaps red and blue: $00FF8000 has blue FF, green 80 and red 00, and becomes 0x000080FF.
        // The masks drop the top byte. Named colours are stored already swapped.
        auto bgr = static_cast<std::uint32_t>(property.value.integer);
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    auto found = kNamed.find(IdentifierValue(property));
    if (found == kNamed.end()) WrongKind(property, "a known colour");
    return found->second;
}

}  // namespace platform
