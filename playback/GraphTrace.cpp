#include "playback/GraphTrace.h"

#include <string>

#include "platform/Application.h"

namespace playback {

void TraceGraphStep(std::string_view step) {
    // A media graph may live without an application object (engine-only tools).
    if (!QCoreApplication::instance()) return;
    platform::TApplication& application = platform::TApplication::Current();
    if (application.Tracing()) application.Trace("graph " + std::string(step));
}

}  // namespace playback
