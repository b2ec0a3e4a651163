// The process's row workers: every band runs once, callers on several threads share the helpers, no thread is
// made per run, and with no helper at all the caller does everything.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "pixels/RowWorkers.h"

namespace {

// Linux keeps one entry per live thread under /proc/self/task, so the count includes the calling
// thread. Names that start with a dot are the directory's own "." and "..". The result is 0 if the
// directory cannot be opened.
int ThreadsOfThisProcess() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// Each band of each run counted once, and the threads that ran them.
struct Tally {
    // Guards the two members below, since bands of one run may finish on several threads at once.
    std::mutex mutex;
    std::vector<int> runs;
    std::set<std::thread::id> threads;
};

// The caller must size tally.runs to at least the number of bands first: at() throws for an index
// past the end instead of growing the vector.
void RunCounting(pixels::RowWorkers& workers, unsigned bands, Tally& tally) {
    workers.Run(bands, [&](unsigned band) {
        std::lock_guard hold(tally.mutex);
        ++tally.runs.at(band);
        tally.threads.insert(std::this_thread::get_id());
    });
}

TEST(RowWorkers, EveryBandRunsExactlyOnceWhateverTheBandsAndHelpers) {
    struct Case {
        unsigned helpers, bands;
    };
    // The pairs cover no helper, more helpers than bands (3 and 2), as many threads as bands (3
    // and 4, with the caller as the fourth) and far more bands than threads (3 and 16).
    for (const Case& c : {Case{0, 1}, Case{0, 5}, Case{1, 1}, Case{1, 2}, Case{3, 2}, Case{3, 4}, Case{3, 16}}) {
        SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.bands << " bands");
        pixels::RowWorkers workers(c.helpers);
        EXPECT_EQ(workers.Helpers(), c.helpers);
        // The same workers serve all 20 rounds, so a helper that did not come back for a second
        // run, or ran a band of the last one again, would show in a fresh tally.
        for (int round = 0; round < 20; ++round) {
            Tally tally;
            tally.runs.assign(c.bands, 0);
            RunCounting(workers, c.bands, tally);
            EXPECT_EQ(tally.runs, std::vector<int>(c.bands, 1));
            // Only an upper bound, as which thread gets a band is left open: with 3 helpers and 16
            // bands, 1 to 4 different threads pass.
            EXPECT_LE(tally.threads.size(), std::size_t(c.helpers) + 1);
        }
    }
}

TEST(RowWorkers, WithoutHelpersTheCallerRunsEveryBand) {
    pixels::RowWorkers workers(0);
    Tally tally;
    tally.runs.assign(6, 0);
    RunCounting(workers, 6, tally);
    EXPECT_EQ(tally.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(RowWorkers, CallersOnSeveralThreadsAtOnceEachGetAllTheirBands) {
    pixels::RowWorkers workers(2);
    constexpr int kCallers = 4, kRounds = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
        callers.emplace_back([&, caller] {
            // Callers 0 to 3 ask for 2 to 5 bands, so runs that overlap differ in length and a
            // band handed to the wrong run upsets its counts.
            const unsigned bands = 2 + unsigned(caller);
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::atomic<int>> seen(bands);
                workers.Run(bands, [&](unsigned band) { seen[band].fetch_add(1); });
                for (auto& count : seen)
                    if (count.load() != 1) wrong.fetch_add(1);
            }
        });
    }
    // The joins come before wrong is read, and before the locals that the threads hold by
    // reference go away.
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RowWorkers, TheSharedSetMakesItsThreadsOnceAndNoneAfterward) {
    auto& shared = pixels::RowWorkers::Shared();
    EXPECT_EQ(&shared, &pixels::RowWorkers::Shared());
    Tally tally;
    tally.runs.assign(4, 0);
    // This first run comes before the threads are counted, so any made on first use are already in
    // the baseline.
    RunCounting(shared, 4, tally);
    const int threads = ThreadsOfThisProcess();
    std::set<std::thread::id> ran;
    for (int frame = 0; frame < 300; ++frame) {
        Tally each;
        each.runs.assign(4, 0);
        pixels::RowBands(4).Run([&](unsigned band) {
            std::lock_guard hold(each.mutex);
            ++each.runs.at(band);
            each.threads.insert(std::this_thread::get_id());
        });
        ran.insert(each.threads.begin(), each.threads.end());
    }
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
    // The thread count alone would miss threads made and ended within a frame; their ids would
    // pile up here over the 300 frames.
    EXPECT_LE(ran.size(), std::size_t(shared.Helpers()) + 1);
}

}  // namespace
