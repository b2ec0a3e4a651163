/*
 * Makes the tests' clips on demand in one temporary folder. MediaPath creates the folder at the
 * first call, has Make build a known clip unless its file exists, and returns the path.
 * RemoveMedia deletes the folder, whose path they share through a static.
 */
#include "SurfaceMedia.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace surface_test {

namespace {

// An empty path means that no folder has been made yet.
std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

void Make(const std::filesystem::path& file, const std::string& pipeline) {
    if (std::filesystem::exists(file)) return;
    const std::string command = "gst-launch-1.0 -q " + pipeline + " ! filesink location='" + file.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("could not make " + file.string());
}

}  // namespace

std::string MediaPath(const std::string& name) {
    if (Folder().empty()) {
        char pattern[] = "/tmp/bivora-surface-media-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        Folder() = pattern;
    }
    const auto file = Folder() / name;
    if (name == "wide.mp4")
        Make(file,
             "videotestsrc num-buffers=60 ! video/x-raw,width=320,height=180,framerate=30/1,format=I420 "
             "! x264enc speed-preset=ultrafast ! mp4mux");
    else if (name == "anamorphic.mkv")
        Make(file,
             "videotestsrc num-buffers=60 ! video/x-raw,width=360,height=240,framerate=30/1,"
             "pixel-aspect-ratio=4/3 ! vp8enc deadline=1 ! matroskamux");
    else if (name == "sound.ogg")
        Make(file, "audiotestsrc num-buffers=50 ! audioconvert ! vorbisenc ! oggmux");
    // A name outside the three above still gets a path, but no file is made for it.
    return file.string();
}

void RemoveMedia() {
    // The stored path is not cleared, so this must come after the last MediaPath call.
    if (!Folder().empty()) std::filesystem::remove_all(Folder());
}

}  // namespace surface_test
