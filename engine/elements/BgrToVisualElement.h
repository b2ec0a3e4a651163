// The X11 renderer's picture step: packed 24-bit BGR to 32-bit BGRx, the X visual's format, at the window's size.
#pragma once

#include <gst/gst.h>

namespace engine {

// The factory name for Filter::Make; registered in this process by RegisterBgrToVisualElement. The element
// takes any BGR size and gives the size downstream asks for (its input's when nothing asks), widened in the
// same pass; property "n-threads" splits the rows over that many threads.
inline constexpr const char* kBgrToVisualFactory = "bivorabgrtovisual";

// Registers the element's factory in this process once; later calls do nothing.
void RegisterBgrToVisualElement();

// The last frame the element converted, drawn again at width x height into a new buffer with the caps that
// describe it, for a sink to show while no new frame comes. False when it has no frame yet.
bool RenderLastFrameAgain(GstElement* element, int width, int height, GstBuffer** buffer, GstCaps** caps);

}  // namespace engine
