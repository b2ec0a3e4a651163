#include "engine/EngineRuntime.h"

#include "engine/EngineError.h"
#include "engine/InnerErrorWatch.h"
#include "engine/UnwantedDecoders.h"

#include <gst/gst.h>

#include <cstdlib>
#include <string_view>

namespace engine {

EngineRuntime::EngineRuntime() {
  GError* raw = nullptr;
  // GStreamer's initialisation fails only on bad options, which this program never passes; the test
  // seam BIVORA_TEST_ENGINE_INIT_FAILS=1 stands for that failure.
  const char* failing = std::getenv("BIVORA_TEST_ENGINE_INIT_FAILS");
  bool seamFails = failing && std::string_view(failing) == "1";
  if (seamFails || !gst_init_check(nullptr, nullptr, &raw)) {
    if (raw) g_error_free(raw);
    throw EDirectShowException(result::ComponentMissing);
  }
  RankOutUnwantedDecoders();
  m_innerErrors = std::make_unique<InnerErrorWatch>();
}

EngineRuntime::~EngineRuntime() = default;

}  // namespace engine
