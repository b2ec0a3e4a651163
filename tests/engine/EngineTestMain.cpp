// Test entry: starts the engine once and provides the generated media to every test.
#include "TestMedia.h"

#include "engine/EngineRuntime.h"

#include <gtest/gtest.h>

namespace {
class MediaEnvironment : public ::testing::Environment {
public:
  void SetUp() override { engine_test::PrepareTestMedia(); }
  void TearDown() override { engine_test::RemoveOwnTestMedia(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::EngineRuntime runtime;
  ::testing::AddGlobalTestEnvironment(new MediaEnvironment);
  return RUN_ALL_TESTS();
}
