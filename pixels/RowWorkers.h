// One set of threads for the process that every pixel pass splits its rows over: the converter, the main
// window's scaler and the mirror's, whichever stream or thread they run for. None is made per frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pixels {

class RowWorkers {
public:
    // The process's set, made at its first use with a thread per usable core but one (the caller works too).
    static RowWorkers& Shared();

    // Up to helpers threads; fewer, or none, when the system will not make more (the callers then do the work).
    explicit RowWorkers(unsigned helpers);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    unsigned Helpers() const { return unsigned(threads_.size()); }
    // Calls work(band) for every band in 0..bands-1, on the helpers and on the calling thread, and returns when
    // all have returned. Callers on several threads at once share the helpers; each also runs its own bands.
    void Run(unsigned bands, const std::function<void(unsigned band)>& work);

private:
    struct Job {
        const std::function<void(unsigned)>* work;
        unsigned unfinished;
        std::condition_variable finished;
    };
    struct Band {
        Job* job;
        unsigned band;
    };

    void Serve();
    void Finish(Job& job);

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Band> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// A pass's split of its rows: how many bands, run on a set of workers (the process's unless told).
class RowBands {
public:
    explicit RowBands(unsigned bands, RowWorkers& workers = RowWorkers::Shared())
        : bands_(bands < 1 ? 1 : bands), workers_(workers) {}
    unsigned Bands() const { return bands_; }
    void Run(const std::function<void(unsigned band)>& work) const { workers_.Run(bands_, work); }

private:
    unsigned bands_;
    RowWorkers& workers_;
};

}  // namespace pixels
