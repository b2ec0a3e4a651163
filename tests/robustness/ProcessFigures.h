// This process's resident memory, open file descriptors and threads, as /proc reports them.
#pragma once

#include <vector>

namespace robustness_test {

struct ProcessFigures {
    long residentKiB = -1;
    int openFiles = -1;
    int threads = -1;
};

ProcessFigures CurrentFigures();

// Least-squares slope of ys over xs (units of y per unit of x).
double Slope(const std::vector<double>& xs, const std::vector<double>& ys);

} // namespace robustness_test
