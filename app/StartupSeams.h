// The test seams, read from the environment once at start-up and handed to what they act on.
#pragma once

#include <string>

#include "engine/TestSeams.h"

struct StartupSeams {
    std::string tracePath;  // BIVORA_TEST_TRACE: where dialogs and handler calls are traced
    engine::EngineSeams engine;
};

// BIVORA_TEST_TRACE, BIVORA_TEST_NO_FRAME_GRABBER=1, BIVORA_TEST_VIDEO_SINK=gl|x11,
// BIVORA_TEST_OVERLAY_FAULT=make|add|input|output|link, BIVORA_TEST_RENDER_STATS (set: counts at each stop),
// BIVORA_TEST_ENGINE_INIT_FAILS=1.
StartupSeams ReadStartupSeams();
