// Prints the resident memory after 1 and after many open cycles of a playing file (figures, not a test).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "PlaybackMedia.h"
#include "RecordingParts.h"
#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"
#include "platform/Application.h"

namespace {
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::TApplication application(argc, argv);
    test_support::UseBuiltPlugins();
    engine::EngineRuntime runtime;
    playback_test::PrepareMedia();
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string clip = argc > 2 ? argv[2] : "h264-aac.mp4";
    const std::string file = playback_test::MediaPath(clip);
    playback_test::RecordedGraph recorded;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        recorded.journal.clear();
        const int framesBefore = recorded.tap.Frames();
        // Time from the chosen file to the ready box: tear-down, activation and render.
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration untilReady{};
        playback::OpenOutcomeDialogs dialogs = playback_test::JournalDialogs(recorded.journal, true);
        dialogs.information = [&](const std::string&) { untilReady = std::chrono::steady_clock::now() - start; };
        playback::OpenInFreshGraph(recorded.graph, file, dialogs);
        if (cycle <= 3 || cycle == cycles)
            std::printf("cycle %d: chosen file to ready box %.1f ms\n", cycle,
                        std::chrono::duration<double, std::milli>(untilReady).count());
        // Let a few frames through, so each cycle tears down a graph that really plays.
        playback_test::PumpUntil([&] { return recorded.tap.Frames() >= framesBefore + 3; },
                                 std::chrono::milliseconds(300));
        if (cycle == 1 || cycle == 10 || cycle % 50 == 0)
            std::printf("cycle %d: resident %ld KiB\n", cycle, ResidentKiB());
    }
    recorded.graph.ClearGraph();
    recorded.graph.SetActive(false);
    std::printf("closed: resident %ld KiB\n", ResidentKiB());
    playback_test::RemoveOwnMedia();
    return 0;
}
