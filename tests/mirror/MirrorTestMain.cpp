// Test entry: the engine and the platform's application (offscreen), both once per process.

#include <gtest/gtest.h>

#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The platform's own application object: the media graph reaches it for its trace.
    platform::TApplication application(argc, argv);
    test_support::UseBuiltPlugins();
    engine::EngineRuntime runtime;
    return RUN_ALL_TESTS();
}
