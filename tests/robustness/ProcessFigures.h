// This process's resident memory, heap in use, open file descriptors and threads.
#pragma once

#include <vector>

namespace robustness_test {

struct ProcessFigures {
    long residentKiB = -1;
    // Resident memory less the library and file pages, which the page cache takes and gives back under load.
    long anonymousKiB = -1;
    // What the allocator has handed out and not had back: unlike resident memory, free arenas and
    // fragmentation do not move it, so a leak shows as a slope and load does not.
    long heapInUseKiB = -1;
    int openFiles = -1;
    int threads = -1;
};

ProcessFigures CurrentFigures();

// Least-squares slope of ys over xs (units of y per unit of x).
double Slope(const std::vector<double>& xs, const std::vector<double>& ys);

}  // namespace robustness_test
