/*
 * Runs one job in numbered bands at once, on waiting threads and the caller. Run publishes the
 * work pointer, a pending count and a new round number under the mutex, wakes the threads, does
 * band 0 itself and waits until the count is zero.
 */
#include "engine/RowBandWorkers.h"

#include <algorithm>
#include <system_error>

namespace engine {

RowBandWorkers::RowBandWorkers(unsigned bands) {
    const unsigned wanted = std::max(1u, bands);
    // A thread that cannot be made (a full address space, a thread limit) only means fewer bands:
    // the caller's own band always runs.
    try {
        for (unsigned band = 1; band < wanted; ++band) threads_.emplace_back([this, band] { Serve(band); });
    } catch (const std::system_error&) {}
    // If 4 bands are wanted and the third thread fails, two threads serve bands 1 and 2, and
    // bands_ is 3.
    bands_ = static_cast<unsigned>(threads_.size()) + 1;
}

RowBandWorkers::~RowBandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void RowBandWorkers::Run(const std::function<void(unsigned band)>& work) {
    if (bands_ == 1) {
        work(0);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        pending_ = bands_ - 1;
        ++round_;
    }
    started_.notify_all();
    work(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return pending_ == 0; });
    work_ = nullptr;
}

void RowBandWorkers::Serve(unsigned band) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Comparing rounds lets a thread that missed the notification still join, and keeps it
        // from running one round twice.
        started_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        const auto* work = work_;
        lock.unlock();
        (*work)(band);
        lock.lock();
        if (--pending_ == 0) finished_.notify_one();
    }
}

}  // namespace engine
