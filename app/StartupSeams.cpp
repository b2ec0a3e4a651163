// The test seams, read from the environment once at start-up and handed to what they act on.
#include "app/StartupSeams.h"

#include <cstdlib>
#include <string_view>

#include "engine/graph/OverlayStageInsertion.h"

namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

StartupSeams ReadStartupSeams() {
    StartupSeams seams;
    seams.tracePath = std::string(Variable("BIVORA_TEST_TRACE"));
    seams.engine.frameGrabberHidden = Variable("BIVORA_TEST_NO_FRAME_GRABBER") == "1";
    seams.engine.forcedVideoSink = std::string(Variable("BIVORA_TEST_VIDEO_SINK"));
    seams.engine.overlayFault = engine::InsertionFaultNamed(Variable("BIVORA_TEST_OVERLAY_FAULT"));
    seams.engine.reportRenderCounts = std::getenv("BIVORA_TEST_RENDER_STATS") != nullptr;
    seams.engine.initFails = Variable("BIVORA_TEST_ENGINE_INIT_FAILS") == "1";
    return seams;
}
