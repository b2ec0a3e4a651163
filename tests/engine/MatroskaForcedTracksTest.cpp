// The forced mark read from a Matroska file's track list, on files ffmpeg wrote and on every cut of one.
#include "TestMedia.h"
#include "engine/decoding/MatroskaForcedTracks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace engine;
using namespace engine_test;

namespace {

// A file that cannot be opened gives an empty vector, which the size check in the cutting test
// catches.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(MatroskaForcedTracks, OnlyATrackMarkedForcedIsListed) {
    const struct {
        const char* file;
        // Track numbers expected back. A default mark alone does not count as forced, and an MP4
        // file gives an empty list rather than an error, as does the missing file below.
        std::vector<std::uint64_t> forced;
    } cases[] = {{"subtitle-srt-forced.mkv", {2}},
                 {"subtitle-srt-default.mkv", {}},
                 {"subtitle-srt-unmarked.mkv", {}},
                 {"subtitle-mov-text-default.mp4", {}},
                 {"two-audio.mkv", {}}};
    for (const auto& c : cases) EXPECT_EQ(ForcedMatroskaTracksOfFile(MediaPath(c.file)), c.forced) << c.file;
    EXPECT_EQ(ForcedMatroskaTracksOfFile(MediaPath("no-such-file.mkv")), std::vector<std::uint64_t>{});
}

// Every cut of the header ends the walk cleanly: the track list is found whole or not at all.
TEST(MatroskaForcedTracks, EveryCutOfTheHeaderIsReadWithinItsBounds) {
    const auto whole = ReadAll(MediaPath("subtitle-srt-forced.mkv"));
    ASSERT_GT(whole.size(), 600u);
    for (std::size_t length = 0; length <= 600; ++length) {
        // Each cut is copied into a vector of exactly that length, so a read past its end leaves
        // the allocation, where an address sanitizer can notice it; a view into the whole file
        // would hide it.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const auto forced = ForcedMatroskaTracks(cut);
        EXPECT_TRUE(forced.empty() || forced == std::vector<std::uint64_t>{2}) << "cut at " << length;
    }
    // The loop would also pass if every cut gave nothing; this shows that 600 bytes are enough to
    // find the track.
    EXPECT_EQ(ForcedMatroskaTracks(std::span(whole).first(600)), std::vector<std::uint64_t>{2});
}

// The number is the decimal digits between slash and colon: "/012:" gives 12, not octal 10. Zero
// means no track, returned when slash, colon or digits are missing, and "1a" is refused whole
// instead of being read as 1.
TEST(MatroskaForcedTracks, TheTrackNumberComesFromMatroskaStreamIdsOnly) {
    const struct {
        const char* id;
        std::uint64_t track;
    } cases[] = {{"a3869f6e/002:6511232144753012915", 2},
                 {"a3869f6e/012:1", 12},
                 {"98139508/002", 0},
                 {"no-slash:1", 0},
                 {"x/1a:1", 0},
                 {"x/:1", 0}};
    for (const auto& c : cases) EXPECT_EQ(MatroskaTrackOfStreamId(c.id), c.track) << c.id;
}
