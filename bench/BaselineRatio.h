// A benchmark's cost as a ratio against a baseline timed in the same run, as the counter "ratio".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace bench {

// The CPU time of every thread of the process so far, in seconds: helpers' threads count too.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Times baseline for 300 ms, then reports the loop's wall time per iteration over the baseline's as "ratio"
// and the process's CPU time per iteration over the baseline's as "cpu_ratio" (below 1: the new code is cheaper).
template <typename Baseline, typename Measured>
void RunAgainstBaseline(benchmark::State& state, Baseline baseline, Measured measured) {
    using Clock = std::chrono::steady_clock;
    baseline();  // first touches and allocations out of the timing
    int baselineRuns = 0;
    const double baselineCpuStart = ProcessCpuSeconds();
    const auto baselineStart = Clock::now();
    while (Clock::now() - baselineStart < std::chrono::milliseconds(300)) {
        baseline();
        ++baselineRuns;
    }
    const double baselineEach = std::chrono::duration<double>(Clock::now() - baselineStart).count() / baselineRuns;
    const double baselineCpuEach = (ProcessCpuSeconds() - baselineCpuStart) / baselineRuns;
    measured();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    for (auto _ : state) measured();
    const double each = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
    const double cpuEach = (ProcessCpuSeconds() - cpuStart) / double(state.iterations());
    state.counters["baseline_ms"] = baselineEach * 1e3;
    state.counters["ratio"] = each / baselineEach;
    state.counters["cpu_ratio"] = cpuEach / baselineCpuEach;
}

}  // namespace bench
