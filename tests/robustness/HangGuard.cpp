#include "HangGuard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace robustness_test {

HangGuard::HangGuard(std::chrono::seconds bound, std::string what)
    : watcher_([this, bound, what = std::move(what)] {
          std::unique_lock lock(mutex_);
          if (dismissed_.wait_for(lock, bound, [this] { return done_; })) return;
          // Nothing on the stuck thread can report any more: say what hung and end here.
          std::fprintf(stderr, "HANG: %s did not end within %lld s\n", what.c_str(),
                       static_cast<long long>(bound.count()));
          std::fflush(stderr);
          // Every thread's stack says where it hangs (best effort: needs gdb and the right to attach).
          const std::string dump =
              "gdb -p " + std::to_string(getpid()) + " -batch -ex 'thread apply all bt 30' >&2 2>/dev/null </dev/null";
          if (std::system(dump.c_str()) != 0) std::fprintf(stderr, "no stacks: gdb could not attach\n");
          std::abort();
      }) {}

HangGuard::~HangGuard() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    dismissed_.notify_one();
    watcher_.join();
}

}  // namespace robustness_test
