// The parsed form of a layout description: objects with properties and child objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct LayoutValue {
    enum class Kind { Integer, String, Identifier, Binary };

    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    std::string text;                 // String (UTF-8) or Identifier (possibly dotted: Form.Component)
    std::vector<std::uint8_t> bytes;  // Binary

    static LayoutValue Integer(std::int64_t v) { return {Kind::Integer, v, {}, {}}; }
    static LayoutValue String(std::string v) { return {Kind::String, 0, std::move(v), {}}; }
    static LayoutValue Identifier(std::string v) { return {Kind::Identifier, 0, std::move(v), {}}; }
    static LayoutValue Binary(std::vector<std::uint8_t> v) { return {Kind::Binary, 0, {}, std::move(v)}; }

    bool operator==(const LayoutValue&) const = default;
};

struct LayoutProperty {
    std::string name;  // possibly dotted: Font.Name, MediaType.data
    LayoutValue value;
    int line = 0;
};

struct LayoutObject {
    std::string name;
    std::string className;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutObject> children;
    int line = 0;
};

}  // namespace platform
