// Turns a hang into a failure: aborts the process, naming what hung, when not dismissed in time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace robustness_test {

class HangGuard {
public:
    HangGuard(std::chrono::seconds bound, std::string what);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable dismissed_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace robustness_test
