#include "pixels/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace pixels {

unsigned UsableCores() {
    // The affinity mask, not the machine's count (which std::thread and GLib give): threads beyond the cores
    // a pinned process has only take turns on them, and each holds its own working memory.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace pixels
