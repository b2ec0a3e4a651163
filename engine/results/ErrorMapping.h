// Turns a GStreamer error (domain and code) into the engine's result code.
#pragma once

#include "engine/results/ResultCodes.h"

#include <glib.h>

namespace engine {

HResult ResultForError(const GError* error);

}  // namespace engine
