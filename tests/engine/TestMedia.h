// The generated test clips: made once per run (by the ctest fixture, or by the binary itself).
#pragma once

#include <filesystem>
#include <string>

namespace engine_test {

// Full path of a clip that tests/media/make-media writes.
std::string MediaPath(const std::string& name);

void PrepareTestMedia();
void RemoveOwnTestMedia();

}  // namespace engine_test
