// 500 open cycles of a playing file: resident memory, open files and threads stay flat.
#include <gtest/gtest.h>

#include <cstdio>

#include "HangGuard.h"
#include "PlaybackMedia.h"
#include "ProcessFigures.h"
#include "RecordingParts.h"

namespace robustness_test {
namespace {

constexpr int Cycles = 500;
constexpr int WarmUp = 50;  // plug-ins, decoder pools and the allocator's arenas settle first
// A leaked engine graph costs hundreds of KiB a cycle, a leaked 160x120 frame 56 KiB; the allocator's
// drift (measured about 3 KiB a cycle, swinging by 10 MB between cycles) stays below this.
constexpr double LeakSlopeKiB = 16.0;

TEST(OpenCycles, FiveHundredOpensOfAPlayingFileLeaveMemoryFilesAndThreadsFlat) {
    HangGuard guard(std::chrono::seconds(400), "500 open cycles");
    const std::u16string file = playback_test::Wide(playback_test::MediaPath("h264-aac.mp4"));
    playback_test::RecordedGraph recorded;
    std::vector<double> cycles, resident;
    ProcessFigures settled;
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        recorded.journal.clear();
        const int framesBefore = recorded.tap.Frames();
        playback::OpenInFreshGraph(recorded.graph, file, playback_test::JournalDialogs(recorded.journal, true));
        ASSERT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Running) << "cycle " << cycle;
        // A few frames through, so that each cycle tears down a graph that really plays.
        ASSERT_TRUE(playback_test::PumpUntil([&] { return recorded.tap.Frames() >= framesBefore + 3; }))
            << "cycle " << cycle << " showed no frames";
        const ProcessFigures now = CurrentFigures();
        if (cycle == WarmUp) settled = now;
        if (cycle >= WarmUp) {
            cycles.push_back(cycle);
            resident.push_back(double(now.residentKiB));
        }
        if (cycle == 1 || cycle % 100 == 0)
            std::printf("cycle %d: resident %ld KiB, %d open files, %d threads\n", cycle, now.residentKiB,
                        now.openFiles, now.threads);
    }
    recorded.graph.ClearGraph();
    recorded.graph.SetActive(false);
    const ProcessFigures last = CurrentFigures();
    const double slope = Slope(cycles, resident);
    std::printf("resident memory slope over cycles %d-%d: %.3f KiB per cycle\n", WarmUp, Cycles, slope);
    RecordProperty("slope_kib_per_cycle", std::to_string(slope));
    EXPECT_LT(slope, LeakSlopeKiB);
    // Closed, the graph holds no file and no streaming thread beyond what it held when it settled.
    EXPECT_LE(last.openFiles, settled.openFiles);
    EXPECT_LE(last.threads, settled.threads + 2);
}

} // namespace
} // namespace robustness_test
