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
    std::mutex m_mutex;
    std::condition_variable m_dismissed;
    bool m_done = false;
    std::thread m_watcher;
};

} // namespace robustness_test
