/*
 * Clip names resolve through one process-wide optional, which PrepareTestMedia fills and
 * RemoveOwnTestMedia empties.
 */
#include "TestMedia.h"

#include <optional>

#include "GeneratedMedia.h"

namespace engine_test {

namespace {
std::optional<test_support::GeneratedMedia>& Media() {
    static std::optional<test_support::GeneratedMedia> media;
    return media;
}
}  // namespace

std::string MediaPath(const std::string& name) {
    // Without prepared media the name comes back unchanged.
    return Media() ? Media()->Path(name) : name;
}

void PrepareTestMedia() {
    // A repeated call destroys the earlier object first.
    Media().emplace("engine");
}

void RemoveOwnTestMedia() {
    Media().reset();
}

}  // namespace engine_test
