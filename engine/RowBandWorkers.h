// A few threads that split one frame's rows between them and the calling thread, kept for the stream's life.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class RowBandWorkers {
public:
    // bands - 1 threads are started, or as many as can be made; one band always runs on the caller.
    explicit RowBandWorkers(unsigned bands);
    ~RowBandWorkers();
    RowBandWorkers(const RowBandWorkers&) = delete;
    RowBandWorkers& operator=(const RowBandWorkers&) = delete;

    unsigned Bands() const { return bands_; }
    // Calls work(band) for every band in 0..Bands()-1 at once and returns when all have returned.
    void Run(const std::function<void(unsigned band)>& work);

private:
    void Serve(unsigned band);

    unsigned bands_ = 1;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(unsigned)>* work_ = nullptr;
    std::uint64_t round_ = 0;
    unsigned pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
