// The row workers: every band runs once per call, and threads that cannot be made only mean fewer bands.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "engine/RowBandWorkers.h"

namespace {

// Every band of one call, each exactly once.
bool EveryBandRanOnce(engine::RowBandWorkers& workers) {
    std::vector<std::atomic<int>> runs(workers.Bands());
    workers.Run([&](unsigned band) { ++runs.at(band); });
    for (const auto& count : runs)
        if (count != 1) return false;
    return true;
}

TEST(RowBandWorkers, EveryBandRunsOncePerCall) {
    for (unsigned bands : {0u, 1u, 2u, 5u}) {
        engine::RowBandWorkers workers(bands);
        EXPECT_EQ(workers.Bands(), std::max(1u, bands));
        for (int call = 0; call < 3; ++call) EXPECT_TRUE(EveryBandRanOnce(workers)) << bands << " bands";
    }
}

long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
    return -1;
}

// In a child whose address space has no room left for another thread's stack: 0 when the workers fell
// back to the caller's band alone and still ran it.
[[noreturn]] void MakeWorkersWithNoRoomForThreads() {
    const rlimit cap{rlim_t(AddressSpaceInUse() + (2 << 20)), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(3);
    engine::RowBandWorkers workers(4);
    std::_Exit(workers.Bands() == 1 && EveryBandRanOnce(workers) ? 0 : 1);
}

// Before, the thread start threw on the streaming thread that set the stream's format, which ended the
// program.
TEST(RowBandWorkersDeathTest, ThreadsThatCannotBeMadeLeaveTheCallersBandAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps memory of its own as it goes, which the cap leaves no room for";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MakeWorkersWithNoRoomForThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace
