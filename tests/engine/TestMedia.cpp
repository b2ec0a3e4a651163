/*
 * Finds or makes the folder of test clips and turns clip names into full paths. PrepareTestMedia
 * has to run first, since it sets the function-local static that MediaPath reads; before that, a
 * name comes back as a bare relative path. A second static records whether the folder was made
 * here, so that RemoveOwnTestMedia deletes its own folder and leaves a given one alone.
 */
#include "TestMedia.h"

#include <cstdlib>
#include <stdexcept>

namespace engine_test {

namespace {
std::filesystem::path& MediaFolder() {
    static std::filesystem::path folder;
    return folder;
}
bool& MadeOwnFolder() {
    static bool made = false;
    return made;
}
}  // namespace

std::string MediaPath(const std::string& name) {
    return (MediaFolder() / name).string();
}

void PrepareTestMedia() {
    // ctest's fixture has made the clips already; a binary run by hand makes its own.
    if (const char* given = std::getenv("BIVORA_TEST_MEDIA");
        given && std::filesystem::exists(std::filesystem::path(given) / "h264-aac.mp4")) {
        MediaFolder() = given;
        return;
    }
    const char* script = std::getenv("BIVORA_MAKE_MEDIA");
    const std::string maker = script ? script : BIVORA_MAKE_MEDIA;
    char pattern[] = "/tmp/bivora-engine-media-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the test media");
    MediaFolder() = pattern;
    MadeOwnFolder() = true;
    const std::string folder = "' '" + MediaFolder().string() + "'";
    const auto ffmpegMaker = (std::filesystem::path(maker).parent_path() / "make-ffmpeg-media").string();
    // The quotes in folder close the script's name, giving 'maker' '/tmp/x' &&
    // 'dir/make-ffmpeg-media' '/tmp/x'.
    const std::string command = "'" + maker + folder + " && '" + ffmpegMaker + folder;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-media failed");
}

void RemoveOwnTestMedia() {
    if (MadeOwnFolder()) std::filesystem::remove_all(MediaFolder());
}

}  // namespace engine_test
