// Reads typed values out of layout properties, naming the line when a value has the wrong kind.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Layout.h"

namespace platform {

std::int64_t IntegerValue(const LayoutProperty& property);
int IntValue(const LayoutProperty& property);
bool BoolValue(const LayoutProperty& property);
const std::string& StringValue(const LayoutProperty& property);
const std::string& IdentifierValue(const LayoutProperty& property);

// clBlack, clBtnFace, clWindowText, or $00BBGGRR as an integer. Returns 0x00RRGGBB.
std::uint32_t ColorValue(const LayoutProperty& property);

}  // namespace platform
