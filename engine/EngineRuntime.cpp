#include "engine/EngineRuntime.h"

#include "engine/results/EngineError.h"
#include "engine/events/InnerErrorWatch.h"
#include "engine/decoding/OwnPlugins.h"
#include "engine/decoding/UnwantedDecoders.h"

#include <gst/gst.h>

namespace engine {

EngineRuntime::EngineRuntime(bool initFails) {
    // Our decoders, ranked above gst-libav's, which then stays unloaded for the common formats.
    AddOwnPluginsToSearchPath();
    GError* raw = nullptr;
    // GStreamer's initialisation fails only on bad options, which this program never passes; initFails
    // (a test seam) stands for that failure.
    if (initFails || !gst_init_check(nullptr, nullptr, &raw)) {
        if (raw) g_error_free(raw);
        throw EDirectShowException(result::ComponentMissing);
    }
    RankOutUnwantedDecoders();
    innerErrors_ = std::make_unique<InnerErrorWatch>();
}

EngineRuntime::~EngineRuntime() = default;

}  // namespace engine
