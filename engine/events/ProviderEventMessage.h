// The element message by which a provider's filter posts an engine event of its own.
#pragma once

#include "engine/events/EngineEvent.h"

#include <gst/gst.h>

#include <optional>

namespace engine {

inline constexpr const char* kProviderEventName = "bivora-engine-event";

std::optional<EngineEvent> ProviderEventFrom(GstMessage* message);

}  // namespace engine
