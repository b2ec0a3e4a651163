/*
 * Connects the media graph's trace lines and listener calls to the running application, or to
 * standard error when the host has no guard for listeners.
 */
#include "playback/GraphTrace.h"

#include <exception>
#include <iostream>
#include <string>

#include "platform/Application.h"

namespace playback {

GraphHost ProgramGraphHost() {
    GraphHost host;
    // The application is looked up at each call, not when the host is made.
    host.trace = [](std::string_view line) {
        platform::TApplication& application = platform::TApplication::Current();
        if (application.Tracing()) application.Trace(line);
    };
    host.invoke = [](const std::function<void()>& handler) { platform::TApplication::Current().Invoke(handler); };
    return host;
}

void TraceGraphStep(const GraphHost& host, std::string_view step) {
    // The step "cleared" is traced as "graph cleared"; without a trace no string is built.
    if (host.trace) host.trace("graph " + std::string(step));
}

void InvokeListener(const GraphHost& host, const std::function<void()>& handler) {
    // A host with a guard handles errors itself; the catch blocks below serve only a host without
    // one.
    if (host.invoke) return host.invoke(handler);
    // Events are delivered from the main loop's dispatch, which no exception may cross.
    try {
        handler();
    } catch (const std::exception& error) {
        std::cerr << "media graph listener: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "media graph listener: unknown error\n";
    }
}

}  // namespace playback
