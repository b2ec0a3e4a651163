// What the media graph tells a component that follows renders, transport steps and engine events.
#pragma once

#include "engine/events/EngineEvent.h"

namespace playback {

class TFilterGraph;

enum class ControlNotification { Run, Pause, Stop, FileRendering, FileRendered, ActivationChanged };

class IControlListener {
public:
    virtual ~IControlListener() = default;

    // Sent before the engine acts on the request (Run, Pause, Stop) or around a render.
    virtual void ControlNotify(ControlNotification notification, TFilterGraph& graph) = 0;
    // Every engine event, on the main thread, with its two parameters.
    virtual void GraphEvent(const engine::EngineEvent& event, TFilterGraph& graph) = 0;
};

}  // namespace playback
