// Names for the engine's own elements that stay unique inside their bin ("Name", "Name 2", ...).
#pragma once

#include <gst/gst.h>

#include <string>
#include <string_view>

namespace engine {

std::string UniqueChildName(GstBin* bin, std::string_view wanted);

}  // namespace engine
