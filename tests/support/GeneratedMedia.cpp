/*
 * Settles in the constructor which folder serves the clips: the fixture's, or a temporary one that
 * two scripts fill and the destructor deletes.
 */
#include "GeneratedMedia.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace test_support {

namespace {

// make-media's first clip: a folder that holds it was filled.
constexpr const char* kFirstClip = "h264-aac.mp4";

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

std::optional<std::filesystem::path> FixtureClip(const std::string& name) {
    const char* given = std::getenv("BIVORA_TEST_MEDIA");
    if (!given) return std::nullopt;
    const auto clip = std::filesystem::path(given) / name;
    if (!std::filesystem::exists(clip)) return std::nullopt;
    return clip;
}

GeneratedMedia::GeneratedMedia(const std::string& suite) {
    if (const auto made = FixtureClip(kFirstClip)) {
        // own_ stays false here, so the destructor leaves the shared folder to the other suites.
        folder_ = made->parent_path();
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / ("bivora-" + suite + "-media-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the test media");
    folder_ = pattern;
    own_ = true;
    const char* script = std::getenv("BIVORA_MAKE_MEDIA");
    const std::filesystem::path maker = script ? script : BIVORA_MAKE_MEDIA;
    // The second script, found beside the first, runs only if the first succeeded; either one
    // failing makes the status nonzero.
    const std::string command = Quoted(maker.string()) + " " + Quoted(folder_.string()) + " && " +
                                Quoted((maker.parent_path() / "make-ffmpeg-media").string()) + " " +
                                Quoted(folder_.string());
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-media failed");
}

GeneratedMedia::~GeneratedMedia() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (own_) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace test_support
