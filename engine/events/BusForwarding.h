// The bus sync handler: turns each pipeline message into a render notice or an engine event.
#pragma once

#include "engine/events/EngineMailbox.h"

#include <gst/gst.h>

#include <memory>

namespace engine {

// Installs the handler; the bus keeps the mailbox alive until the handler is replaced.
void ForwardBusMessages(GstBus* bus, std::shared_ptr<EngineMailbox> mailbox);

}  // namespace engine
