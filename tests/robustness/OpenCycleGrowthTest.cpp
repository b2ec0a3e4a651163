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
// A leaked engine graph costs hundreds of KiB a cycle, a leaked 160x120 frame 56 KiB. Measured on the heap
// in use, and on anonymous resident memory: the pages the allocator kept free after each teardown went on adding up
// (27 KiB a cycle alone, 40 to 80 under a loaded test run) until the graph handed them back (3.5 alone).
constexpr double LeakSlopeKiB = 16.0;
// Kept pages creep with the streaming threads' timing: 16.8 KiB a cycle once, on a machine running two test
// suites at once. Still well under the 27 of pages never handed back.
constexpr double KeptPagesSlopeKiB = 20.0;

TEST(OpenCycles, FiveHundredOpensOfAPlayingFileLeaveMemoryFilesAndThreadsFlat) {
    HangGuard guard(std::chrono::seconds(400), "500 open cycles");
    const std::string file = playback_test::MediaPath("h264-aac.mp4");
    playback_test::RecordedGraph recorded;
    std::vector<double> cycles, resident, anonymous, heap;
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
            anonymous.push_back(double(now.anonymousKiB));
            heap.push_back(double(now.heapInUseKiB));
        }
        if (cycle == 1 || cycle % 100 == 0)
            std::printf("cycle %d: resident %ld KiB, heap in use %ld KiB, %d open files, %d threads\n", cycle,
                        now.residentKiB, now.heapInUseKiB, now.openFiles, now.threads);
    }
    recorded.graph.ClearGraph();
    recorded.graph.SetActive(false);
    const ProcessFigures last = CurrentFigures();
    const double residentSlope = Slope(cycles, resident);
    const double anonymousSlope = Slope(cycles, anonymous);
    const double heapSlope = Slope(cycles, heap);
    std::printf("slopes over cycles %d-%d: resident %.3f (anonymous %.3f), heap in use %.3f KiB per cycle\n", WarmUp,
                Cycles, residentSlope, anonymousSlope, heapSlope);
    RecordProperty("resident_slope_kib_per_cycle", std::to_string(residentSlope));
    RecordProperty("anonymous_slope_kib_per_cycle", std::to_string(anonymousSlope));
    RecordProperty("heap_slope_kib_per_cycle", std::to_string(heapSlope));
    EXPECT_LT(heapSlope, LeakSlopeKiB);
    // Anonymous pages: what the process holds itself. Its library pages come and go with the page cache, which a
    // loaded test run moves (16.8 KiB a cycle once, beside another suite).
    EXPECT_LT(anonymousSlope, KeptPagesSlopeKiB);
    // Closed, the graph holds no file and no streaming thread beyond what it held when it settled.
    EXPECT_LE(last.openFiles, settled.openFiles);
    EXPECT_LE(last.threads, settled.threads + 2);
}

}  // namespace
}  // namespace robustness_test
