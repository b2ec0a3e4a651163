// The Matroska tracks marked forced, which matroskademux reads but does not pass on with the streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Track numbers of the forced tracks in the start of a file (EBML header, then the segment up to its first
// cluster); empty when it is not Matroska or its track list lies beyond what is given.
std::vector<std::uint64_t> ForcedMatroskaTracks(std::span<const std::uint8_t> head);

// The same, read from the first MiB of a regular file; empty for anything else (a pipe is never read twice).
std::vector<std::uint64_t> ForcedMatroskaTracksOfFile(const std::string& utf8Path);

// The track number in a stream id that matroskademux made ("<hash>/002:<uid>"), or 0.
std::uint64_t MatroskaTrackOfStreamId(const std::string& streamId);

}  // namespace engine
