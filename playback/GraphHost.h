// What the media graph asks of the program around it: a trace of its steps and a guarded call into listeners.
#pragma once

#include <functional>
#include <string_view>

namespace playback {

struct GraphHost {
    // Empty when nobody traces.
    std::function<void(std::string_view line)> trace;
    // Runs a listener's handler so that no error leaves it (the program shows it in the exception box); empty: the
    // graph catches the error itself and writes it to standard error.
    std::function<void(const std::function<void()>& handler)> invoke;
};

// The program's own: its test trace and its handler guard.
GraphHost ProgramGraphHost();

}  // namespace playback
