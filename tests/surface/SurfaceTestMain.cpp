// Test entry: starts the engine once; the generated media go at the end.
#include "SurfaceMedia.h"

#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    test_support::UseBuiltPlugins();
    engine::EngineRuntime runtime;
    const int failed = RUN_ALL_TESTS();
    surface_test::RemoveMedia();
    return failed;
}
