// What the media graph asks of a component that puts a filter of its own into every engine graph.
#pragma once

#include <optional>
#include <string>

#include "engine/graph/Filter.h"

namespace playback {

class TFilterGraph;

enum class FilterNotification {
    Adding,    // activation: make a new filter (the media graph then adds it under ProviderName())
    Added,     // it is in the engine graph: finish the set-up
    Removing,  // deactivation: stop the filter and disconnect its pins
    Removed,   // it has left the engine graph: unhook callbacks and drop it
};

class IFilterProvider {
public:
    virtual ~IFilterProvider() = default;

    // The component name, under which the filter joins the engine graph.
    virtual std::string ProviderName() const = 0;
    virtual void FilterNotify(FilterNotification notification, TFilterGraph& graph) = 0;
    // The filter made on Adding, until Removed.
    virtual std::optional<engine::Filter> ProvidedFilter() const = 0;
};

}  // namespace playback
