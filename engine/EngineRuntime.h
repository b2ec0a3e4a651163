// Start-up of the playback engine: the program's entry makes one of these before any engine graph.
#pragma once

#include <memory>

namespace engine {

class InnerErrorWatch;

// Initialises GStreamer and ranks out the decoders no video needs (UnwantedDecoders.h). It is
// deliberately never de-initialised: gst_deinit is unsafe while any element, streaming thread or
// queued main-context source may still exist, and the process exit reclaims everything anyway.
// A second EngineRuntime in the same process is harmless.
class EngineRuntime {
public:
    // initFails: fail as a failed initialisation would (a test seam).
    explicit EngineRuntime(bool initFails = false);
    ~EngineRuntime();
    EngineRuntime(const EngineRuntime&) = delete;
    EngineRuntime& operator=(const EngineRuntime&) = delete;

private:
    std::unique_ptr<InnerErrorWatch> innerErrors_;
};

}  // namespace engine
