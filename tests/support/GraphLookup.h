// Finding a filter of an engine graph by its name, as the tests look for what the render put in.
#pragma once

#include <optional>
#include <string_view>

#include "engine/graph/EngineGraph.h"
#include "engine/graph/Filter.h"

namespace engine {

inline std::optional<Filter> FindFilter(const EngineGraph& graph, std::string_view name) {
    for (auto& filter : graph.Filters())
        if (filter.Name() == name) return filter;
    return std::nullopt;
}

}  // namespace engine
