// Hundreds of damaged files through the media graph: each open ends, with one outcome, and the
// next good file still plays.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "HangGuard.h"
#include "MutantCorpus.h"
#include "OpenOutcome.h"
#include "PlaybackMedia.h"

namespace robustness_test {
namespace {

// The program's render waits up to 10 s for a file's streams; here 2 s, so that the files that
// never deliver them cost less. The run, the tear-down and the good open come on top.
constexpr std::chrono::milliseconds RenderBound{2000};
constexpr std::chrono::seconds OpenBound{30};
constexpr std::chrono::milliseconds Running{300};

class DamagedMedia : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bivora-mutants-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // A failing mutant stays on disk to be opened again by hand (any, with BIVORA_KEEP_MUTANTS set).
        if (HasFailure() || std::getenv("BIVORA_KEEP_MUTANTS"))
            std::fprintf(stderr, "kept the damaged file in %s\n", folder_.c_str());
        else
            std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_P(DamagedMedia, OpenEndsWithOneOutcomeAndTheNextGoodFilePlays) {
    const Mutant mutant = MutantAt(GetParam());
    const std::string path = WriteMutant(mutant, folder_, GetParam());
    SCOPED_TRACE(mutant.Describe());
    HangGuard guard(OpenBound, "the open of " + mutant.Describe());

    playback_test::RecordedGraph recorded;
    recorded.graph.SetRenderBound(RenderBound);
    const OpenOutcome outcome = OpenAndRun(recorded, path, Running);
    // One line per mutant, so that a run's outcome counts can be read from the log.
    std::printf("mutant %d (%s): %s\n", GetParam(), mutant.Describe().c_str(), outcome.Describe().c_str());
    RecordProperty("outcome", outcome.Describe());
    EXPECT_NE(outcome.kind, OpenOutcome::Kind::Other) << outcome.Describe();
    EXPECT_FALSE(recorded.graph.Active());

    const OpenOutcome good = OpenAndRun(recorded, playback_test::MediaPath("h264-aac.mp4"), Running);
    EXPECT_EQ(good.kind, OpenOutcome::Kind::Rendered) << good.Describe();
    EXPECT_GT(good.framesPlayed, 0) << "the good file after the damaged one showed no frame";
    EXPECT_EQ(good.errorEvents, 0);
}

// Named as the log line describes the mutant: h264_aac_mp4_flipped_bytes_seed_2981112320.
INSTANTIATE_TEST_SUITE_P(Corpus, DamagedMedia, ::testing::Range(0, CorpusSize()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = MutantAt(info.param).Describe();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace robustness_test
