// The X11 renderer's colour step: packed 24-bit BGR to 32-bit BGRx, the X visual's format, in one pass.
#pragma once

namespace engine {

// The factory name for Filter::Make; registered in this process by RegisterBgrToVisualElement.
inline constexpr const char* kBgrToVisualFactory = "bivorabgrtovisual";

// Registers the element's factory in this process once; later calls do nothing.
void RegisterBgrToVisualElement();

}  // namespace engine
