// Keeps decoders that no video file needs, and that are known to crash, out of every engine graph.
#pragma once

#include <string_view>
#include <vector>

namespace engine {

// The element factories that get rank none at start-up, so decodebin never plugs them.
const std::vector<std::string_view>& UnwantedDecoderNames();

// Sets each of them to rank none in this process's registry; absent ones are skipped.
void RankOutUnwantedDecoders();

}  // namespace engine
