/*
 * Takes a snapshot of the process from Linux's /proc and glibc's allocator statistics, and fits a
 * straight line through a series of such figures. A caller samples CurrentFigures repeatedly and
 * passes one figure's series to Slope to see its growth per step.
 */
#include "ProcessFigures.h"

#include <cstdlib>
#include <malloc.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace robustness_test {

ProcessFigures CurrentFigures() {
    ProcessFigures figures;
    std::ifstream status("/proc/self/status");
    // strtol skips the blanks after the label and stops at the unit. A label that is absent leaves
    // its figure at -1.
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) figures.residentKiB = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.rfind("RssAnon:", 0) == 0) figures.anonymousKiB = std::strtol(line.c_str() + 8, nullptr, 10);
        if (line.rfind("Threads:", 0) == 0) figures.threads = int(std::strtol(line.c_str() + 8, nullptr, 10));
    }
    const struct mallinfo2 heap = mallinfo2();
    figures.heapInUseKiB = long((heap.uordblks + heap.hblkhd) / 1024);
    figures.openFiles = 0;
    // The status stream and this iterator's own descriptor are open here and are counted as well,
    // so compare counts with one another rather than with an absolute number.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++figures.openFiles;
    return figures;
}

double Slope(const std::vector<double>& xs, const std::vector<double>& ys) {
    const double n = double(xs.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    // Zero when there are no points or all xs are equal, where no slope exists. For xs 1, 2, 3 and
    // ys 2, 4, 6 it is 3 * 14 - 36 = 6, and the slope (3 * 28 - 6 * 12) / 6 = 2.
    const double spread = n * sxx - sx * sx;
    return spread == 0 ? 0 : (n * sxy - sx * sy) / spread;
}

}  // namespace robustness_test
