/*
 * Alternates between draining the default main context and sleeping 5 ms, until a condition holds
 * or a time has passed. The waits run on the steady clock, so changes to the system time do not
 * affect them.
 */
#include "MainContextPump.h"

#include <glib.h>

#include <thread>

namespace test_support {
namespace {

void RunPending() {
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds guard) {
    const auto end = std::chrono::steady_clock::now() + guard;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // guard of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds period) {
    const auto end = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < end) {
        RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace test_support
