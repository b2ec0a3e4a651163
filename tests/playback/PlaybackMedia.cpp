/*
 * Finds or makes the folder with the test clips and turns clip names into paths inside it. One
 * static MediaFolder holds the choice, so PrepareMedia must run before MediaPath; until then the
 * path is empty and MediaPath returns the bare name. RemoveOwnMedia deletes only a folder made
 * here.
 */
#include "PlaybackMedia.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace playback_test {

namespace {
struct MediaFolder {
    std::filesystem::path path;
    bool ownFolder = false;
};
MediaFolder& Folder() {
    static MediaFolder folder;
    return folder;
}
}  // namespace

std::string MediaPath(const std::string& name) {
    return (Folder().path / name).string();
}

void PrepareMedia() {
    if (const char* given = std::getenv("BIVORA_TEST_MEDIA");
        given && std::filesystem::exists(std::filesystem::path(given) / "h264-aac.mp4")) {
        Folder().path = given;
        return;
    }
    char pattern[] = "/tmp/bivora-playback-media-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the test media");
    Folder() = {pattern, true};
    const std::string maker = BIVORA_MAKE_MEDIA;
    const auto ffmpegMaker = (std::filesystem::path(maker).parent_path() / "make-ffmpeg-media").string();
    // Closes the quote opened before each program: /x/maker becomes '/x/maker' '/tmp/...'.
    const std::string folder = "' '" + std::string(pattern) + "'";
    const std::string command = "'" + maker + folder + " && '" + ffmpegMaker + folder;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-media failed");
}

void RemoveOwnMedia() {
    if (Folder().ownFolder) std::filesystem::remove_all(Folder().path);
}

}  // namespace playback_test
