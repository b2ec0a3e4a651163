// Engine events: drained on the main thread and handed to every control listener.
#include "playback/FilterGraph.h"

#include <string>

#include "playback/GraphTrace.h"

namespace playback {

void TFilterGraph::DeliverWaitingEvents(std::uint64_t generation) {
    // A listener may deactivate the graph (or a box it shows may run a nested loop that does):
    // then the events of the old engine graph are no one's business any more.
    while (generation == generation_ && engineGraph_) {
        std::optional<engine::EngineEvent> event = engineGraph_->TakeEvent();
        if (!event) return;
        // Tests driving the program from outside wait on these (the end of a stream shows nothing on screen).
        if (host_.trace) host_.trace("engine event " + std::to_string(event->code));
        const std::vector<IControlListener*> listeners = listeners_;
        for (IControlListener* listener : listeners) {
            if (generation != generation_) return;
            if (!HasListener(*listener)) continue;
            InvokeListener(host_, [&] { listener->GraphEvent(*event, *this); });
        }
        // No handler of the media graph's own is assigned for any kind of event, and the
        // event's parameters are plain values: nothing more to do or release.
    }
}

}  // namespace playback
