#include "engine/EngineRuntime.h"

#include "engine/EngineError.h"
#include "engine/InnerErrorWatch.h"
#include "engine/UnwantedDecoders.h"

#include <gst/gst.h>

namespace engine {

EngineRuntime::EngineRuntime() {
  GError* raw = nullptr;
  if (!gst_init_check(nullptr, nullptr, &raw)) {
    if (raw) g_error_free(raw);
    throw EDirectShowException(result::ComponentMissing);
  }
  RankOutUnwantedDecoders();
  m_innerErrors = std::make_unique<InnerErrorWatch>();
}

EngineRuntime::~EngineRuntime() = default;

}  // namespace engine
