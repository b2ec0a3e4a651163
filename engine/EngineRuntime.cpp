#include "engine/EngineRuntime.h"

#include "engine/EngineError.h"

#include <gst/gst.h>

namespace engine {

EngineRuntime::EngineRuntime() {
  GError* raw = nullptr;
  if (!gst_init_check(nullptr, nullptr, &raw)) {
    if (raw) g_error_free(raw);
    throw EDirectShowException(result::ComponentMissing);
  }
}

}  // namespace engine
