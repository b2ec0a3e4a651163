// The generated test clips for the playback tests (tests/media/make-media writes them).
#pragma once

#include <string>

namespace playback_test {

// Full path of a generated clip.
std::string MediaPath(const std::string& name);

// Uses the folder the ctest fixture filled (BIVORA_TEST_MEDIA), or makes the clips itself.
void PrepareMedia();
void RemoveOwnMedia();

}  // namespace playback_test
