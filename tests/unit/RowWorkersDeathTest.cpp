// Row workers whose threads cannot be made: fewer helpers, or none, and the caller runs every band itself.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "pixels/RowWorkers.h"

namespace {

// Every band of one call, each exactly once.
bool EveryBandRanOnce(pixels::RowWorkers& workers, unsigned bands) {
    std::vector<std::atomic<int>> runs(bands);
    workers.Run(bands, [&](unsigned band) { ++runs.at(band); });
    for (const auto& count : runs)
        if (count != 1) return false;
    return true;
}

long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
    return -1;
}

// In a child whose address space has no room left for another thread's stack: 0 when the workers were made with
// no helper and the caller still ran every band.
[[noreturn]] void MakeWorkersWithNoRoomForThreads() {
    const rlimit cap{rlim_t(AddressSpaceInUse() + (2 << 20)), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(3);
    pixels::RowWorkers workers(4);
    std::_Exit(workers.Helpers() == 0 && EveryBandRanOnce(workers, 4) ? 0 : 1);
}

// Before, the thread start threw on the streaming thread that set the stream's format, which ended the
// program.
TEST(RowWorkersDeathTest, ThreadsThatCannotBeMadeLeaveTheCallerEveryBand) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps memory of its own as it goes, which the cap leaves no room for";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MakeWorkersWithNoRoomForThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace
