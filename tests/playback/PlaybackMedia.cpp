/*
 * One function-local static holds the clip folder from PrepareMedia to RemoveOwnMedia; outside
 * that span MediaPath hands the bare name back unchanged.
 */
#include "PlaybackMedia.h"

#include <optional>

#include "GeneratedMedia.h"

namespace playback_test {

namespace {
std::optional<test_support::GeneratedMedia>& Media() {
    static std::optional<test_support::GeneratedMedia> media;
    return media;
}
}  // namespace

std::string MediaPath(const std::string& name) {
    return Media() ? Media()->Path(name) : name;
}

void PrepareMedia() {
    Media().emplace("playback");
}

void RemoveOwnMedia() {
    Media().reset();
}

}  // namespace playback_test
