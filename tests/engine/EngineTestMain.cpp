// Test entry: starts the engine once and provides the generated media to every test.
#include "TestMedia.h"

#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// GLib's library constructor keeps one 16 KB block for the whole process (reached only through
// _dl_init, never freed by design); full stacks are needed to tell it from a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dl_init\n";
}
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {
class MediaEnvironment : public ::testing::Environment {
public:
    void SetUp() override { engine_test::PrepareTestMedia(); }
    void TearDown() override { engine_test::RemoveOwnTestMedia(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    test_support::UseBuiltPlugins();
    engine::EngineRuntime runtime;
    ::testing::AddGlobalTestEnvironment(new MediaEnvironment);
    return RUN_ALL_TESTS();
}
