// Lets a test's element put an engine event of its own on the graph's queue (from any thread).
#include "ProviderEvents.h"

#include "engine/events/ProviderEventMessage.h"

namespace engine {

void PostEngineEvent(GstElement* from, const EngineEvent& event) {
    GstStructure* fields = gst_structure_new(kProviderEventName, "code", G_TYPE_INT, event.code, "param1", G_TYPE_INT64,
                                             static_cast<gint64>(event.param1), "param2", G_TYPE_INT64,
                                             static_cast<gint64>(event.param2), nullptr);
    gst_element_post_message(from, gst_message_new_element(GST_OBJECT(from), fields));
}

}  // namespace engine
