// Runs the GLib default main context, where engine events reach the main thread, from a test.
#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Runs the context until done() or the guard runs out; false on the guard.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(10));
void PumpFor(std::chrono::milliseconds period);

}  // namespace test_support
