// Test entry: an application object (engine events go through its error handling), the engine, the clips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlaybackMedia.h"
#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"
#include "platform/Application.h"

namespace {
class MediaEnvironment : public ::testing::Environment {
public:
    void SetUp() override { playback_test::PrepareMedia(); }
    void TearDown() override { playback_test::RemoveOwnMedia(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::TApplication application(argc, argv);
    application.SetTitle("BivoraMediaPlayer");
    test_support::UseBuiltPlugins();
    engine::EngineRuntime runtime;
    ::testing::AddGlobalTestEnvironment(new MediaEnvironment);
    return RUN_ALL_TESTS();
}
