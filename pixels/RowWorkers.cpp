#include "pixels/RowWorkers.h"

#include <system_error>

#include "pixels/UsableCores.h"

namespace pixels {

RowWorkers& RowWorkers::Shared() {
    // One for the process: per stream or per element, every pass kept threads of its own that mostly slept,
    // and a new stream made them again.
    static RowWorkers workers(UsableCores() - 1);
    return workers;
}

RowWorkers::RowWorkers(unsigned helpers) {
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the callers run what the missing ones would have
        }
    }
}

RowWorkers::~RowWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void RowWorkers::Run(unsigned bands, const std::function<void(unsigned band)>& work) {
    if (bands <= 1 || threads_.empty()) {
        for (unsigned band = 0; band < bands; ++band) work(band);
        return;
    }
    Job job{&work, bands - 1, {}};
    {
        std::lock_guard lock(mutex_);
        for (unsigned band = 1; band < bands; ++band) queue_.push_back({&job, band});
    }
    queued_.notify_all();
    work(0);
    // Bands of this job that no helper has taken yet run here: a caller never waits on helpers busy elsewhere.
    std::unique_lock lock(mutex_);
    for (;;) {
        auto mine = queue_.begin();
        while (mine != queue_.end() && mine->job != &job) ++mine;
        if (mine == queue_.end()) break;
        const unsigned band = mine->band;
        queue_.erase(mine);
        lock.unlock();
        work(band);
        lock.lock();
        --job.unfinished;
    }
    job.finished.wait(lock, [&] { return job.unfinished == 0; });
}

void RowWorkers::Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const Band next = queue_.front();
        queue_.pop_front();
        lock.unlock();
        (*next.job->work)(next.band);
        lock.lock();
        if (--next.job->unfinished == 0) next.job->finished.notify_all();
    }
}

}  // namespace pixels
