// The cores this process may run on, for the engine's threads (decoders, converters): the pixel library's count.
#pragma once

#include "pixels/UsableCores.h"

namespace engine {

using pixels::UsableCores;

}  // namespace engine
