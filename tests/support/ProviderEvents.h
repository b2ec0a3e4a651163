// Lets a test's element put an engine event of its own on the graph's queue (from any thread).
#pragma once

#include <gst/gst.h>

#include "engine/events/EngineEvent.h"

namespace engine {

void PostEngineEvent(GstElement* from, const EngineEvent& event);

}  // namespace engine
