// The source filter for a file path: checked up front, so that no open(2) can block the graph.
#pragma once

#include "engine/graph/Filter.h"
#include "engine/results/ResultCodes.h"
#include "engine/UniqueFd.h"

#include <optional>
#include <string>

namespace engine {

struct MediaSource {
    HResult code = result::Ok;     // a failure when the path cannot be played at all
    std::optional<Filter> source;  // "filesrc" for a regular file, "fdsrc" for a pipe or device
    UniqueFd openedFile;           // the descriptor handed to fdsrc; kept open until the graph is down
};

// The path is a file path only: never parsed as a URI or a pipeline description.
MediaSource OpenMediaSource(const std::string& utf8Path);

}  // namespace engine
