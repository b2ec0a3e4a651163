// The layout properties accepted and read into nothing: their values ask for nothing the program does.
#pragma once

#include <string>

namespace platform {

class LayoutBinder;
struct LayoutProperty;

// True when the property of that class is one of them; its value is still checked (kind, bound handler),
// so that a layout that names it wrongly fails as any other would.
bool ReadIgnoredProperty(const std::string& className, const LayoutProperty& property, const LayoutBinder& binder);

}  // namespace platform
