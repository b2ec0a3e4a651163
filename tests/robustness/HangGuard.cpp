#include "HangGuard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace robustness_test {

HangGuard::HangGuard(std::chrono::seconds bound, std::string what)
    : m_watcher([this, bound, what = std::move(what)] {
          std::unique_lock lock(m_mutex);
          if (m_dismissed.wait_for(lock, bound, [this] { return m_done; })) return;
          // Nothing on the stuck thread can report any more: say what hung and end here.
          std::fprintf(stderr, "HANG: %s did not end within %lld s\n", what.c_str(), static_cast<long long>(bound.count()));
          std::fflush(stderr);
          // Every thread's stack says where it hangs (best effort: needs gdb and the right to attach).
          const std::string dump = "gdb -p " + std::to_string(getpid()) +
                                   " -batch -ex 'thread apply all bt 30' >&2 2>/dev/null </dev/null";
          if (std::system(dump.c_str()) != 0) std::fprintf(stderr, "no stacks: gdb could not attach\n");
          std::abort();
      }) {}

HangGuard::~HangGuard() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_dismissed.notify_one();
    m_watcher.join();
}

} // namespace robustness_test
