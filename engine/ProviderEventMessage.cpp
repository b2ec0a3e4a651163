/*
 * Carries an engine event over the GStreamer bus as an element message. One function packs the
 * code and both parameters into a named structure and the other recognises that name and unpacks
 * it, so their field names and types must agree.
 */
#include "engine/ProviderEventMessage.h"

namespace engine {

void PostEngineEvent(GstElement* from, const EngineEvent& event) {
  GstStructure* fields = gst_structure_new(kProviderEventName, "code", G_TYPE_INT, event.code, "param1",
                                           G_TYPE_INT64, static_cast<gint64>(event.param1), "param2",
                                           G_TYPE_INT64, static_cast<gint64>(event.param2), nullptr);
  // The message takes over fields, and posting takes over the message.
  gst_element_post_message(from, gst_message_new_element(GST_OBJECT(from), fields));
}

std::optional<EngineEvent> ProviderEventFrom(GstMessage* message) {
  const GstStructure* fields = gst_message_get_structure(message);
  if (!fields || !gst_structure_has_name(fields, kProviderEventName)) return std::nullopt;
  gint code = 0;
  gint64 param1 = 0, param2 = 0;
  // An absent code rejects the message; an absent parameter just stays 0.
  if (!gst_structure_get_int(fields, "code", &code)) return std::nullopt;
  gst_structure_get_int64(fields, "param1", &param1);
  gst_structure_get_int64(fields, "param2", &param2);
  return EngineEvent{code, static_cast<std::intptr_t>(param1), static_cast<std::intptr_t>(param2)};
}

}  // namespace engine
