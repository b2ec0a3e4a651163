// A file whose container holds no playable stream must fail at once, every time, not after the bound.
//
// decodebin drops the errors an element posts while decodebin is still bringing it to PAUSED. qtdemux
// in pull mode runs its first loop (and posts "no playable streams") from inside that state change,
// so its error used to be lost now and then, and the render waited out its bound before it answered
// TimedOut; the engine now sees such inner errors and fails within a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "MutantCorpus.h"
#include "OpenOutcome.h"

namespace robustness_test {
namespace {

TEST(LostError, AFileWithNoPlayableStreamFailsAtOnceEveryTime) {
    char pattern[] = "/tmp/bivora-lost-error-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The corpus's mutant 32: an MP4 cut where its index lists no complete stream.
    const std::string path = WriteMutant(MutantAt(32), pattern, 32);
    playback_test::RecordedGraph recorded;
    recorded.graph.SetRenderBound(std::chrono::seconds(3));
    for (int attempt = 1; attempt <= 20; ++attempt) {
        const OpenOutcome outcome = OpenAndRun(recorded, path, std::chrono::milliseconds(0));
        EXPECT_EQ(outcome.code, engine::result::InvalidFileFormat)
            << "attempt " << attempt << ": " << outcome.Describe();
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace robustness_test
