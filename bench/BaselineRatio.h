// A benchmark's cost as a ratio against a baseline timed in the same run, as the counter "ratio".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Times baseline for about as long as the benchmark's own loop runs, then reports the loop's time per
// iteration over the baseline's (below 1: the new code is faster).
template <typename Baseline, typename Measured>
void RunAgainstBaseline(benchmark::State& state, Baseline baseline, Measured measured) {
    using Clock = std::chrono::steady_clock;
    baseline();  // first touches and allocations out of the timing
    int baselineRuns = 0;
    const auto baselineStart = Clock::now();
    while (Clock::now() - baselineStart < std::chrono::milliseconds(300)) {
        baseline();
        ++baselineRuns;
    }
    const double baselineEach = std::chrono::duration<double>(Clock::now() - baselineStart).count() / baselineRuns;
    measured();
    const auto start = Clock::now();
    for (auto _ : state) measured();
    const double each = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
    state.counters["baseline_ms"] = baselineEach * 1e3;
    state.counters["ratio"] = each / baselineEach;
}

} // namespace bench
