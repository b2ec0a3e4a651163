/*
 * Reads an engine event from an element message; another structure name or a missing integer code
 * yields nothing.
 */
#include "engine/events/ProviderEventMessage.h"

namespace engine {

std::optional<EngineEvent> ProviderEventFrom(GstMessage* message) {
    const GstStructure* fields = gst_message_get_structure(message);
    if (!fields || !gst_structure_has_name(fields, kProviderEventName)) return std::nullopt;
    gint code = 0;
    gint64 param1 = 0, param2 = 0;
    if (!gst_structure_get_int(fields, "code", &code)) return std::nullopt;
    // A parameter that is absent or not a 64-bit integer stays 0.
    gst_structure_get_int64(fields, "param1", &param1);
    gst_structure_get_int64(fields, "param2", &param2);
    return EngineEvent{code, static_cast<std::intptr_t>(param1), static_cast<std::intptr_t>(param2)};
}

}  // namespace engine
