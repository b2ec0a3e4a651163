/*
 * Makes test clips by running command-line tools through the shell, and compares colours read back
 * from them. The clip makers return a path as a string and throw std::runtime_error when the
 * command exits with a non-zero status. What they write goes under one temporary folder named
 * after the process id, and a clip or folder already there is reused instead of made again.
 */
#include "MirrorMedia.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <unistd.h>

#include "GeneratedMedia.h"

namespace mirror_test {

namespace {

// The clips of this process, removed when it ends.
struct ClipFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("bivora-mirror-" + std::to_string(getpid()));
    ClipFolder() { std::filesystem::create_directories(path); }
    ~ClipFolder() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& Folder() {
    // Created on the first call and destroyed at normal exit, so a run that needs no clip here
    // creates no folder.
    static const ClipFolder folder;
    return folder.path;
}

}  // namespace

std::string SolidClip(const std::string& name, Rgb colour, int width, int height, int frames) {
    const auto path = Folder() / (name + ".webm");
    // The name alone is the key: a second call with the same name but another colour or size gets
    // the first clip.
    if (std::filesystem::exists(path)) return path.string();
    char argb[16];
    // Alpha comes first, then two hex digits a channel: {255, 128, 0} gives 0xFFFF8000.
    std::snprintf(argb, sizeof argb, "0xFF%02X%02X%02X", colour.red, colour.green, colour.blue);
    const std::string command =
        "gst-launch-1.0 -q videotestsrc num-buffers=" + std::to_string(frames) +
        " pattern=solid-color foreground-color=" + argb + " ! video/x-raw,width=" + std::to_string(width) +
        ",height=" + std::to_string(height) +
        ",framerate=25/1 ! videoconvert ! vp8enc deadline=1 ! webmmux ! filesink location=" + path.string() +
        " > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("could not make " + path.string());
    return path.string();
}

std::string FfmpegClip(const std::string& name) {
    // ctest's fixture has made them already; a binary run by hand makes its own.
    if (const auto made = test_support::FixtureClip(name)) return made->string();
    const auto folder = Folder() / "ffmpeg";
    if (!std::filesystem::exists(folder)) {
        const std::string command = "'" BIVORA_SOURCE_DIR "/tests/media/make-ffmpeg-media' '" + folder.string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("make-ffmpeg-media failed");
    }
    return (folder / name).string();
}

std::string SizeChangeClip() {
    const auto path = Folder() / "size-change.mkv";
    if (std::filesystem::exists(path)) return path.string();
    // concat plays its inputs one after the other in the order they are linked to c, so the
    // 160x120 frames come first.
    const std::string command =
        "gst-launch-1.0 -q concat name=c ! videoconvert ! vp8enc deadline=1 ! matroskamux ! filesink location=" +
        path.string() +
        " videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120,framerate=25/1 ! c."
        " videotestsrc num-buffers=10 ! video/x-raw,width=240,height=180,framerate=25/1 ! c. > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("could not make " + path.string());
    return path.string();
}

bool Near(Rgb actual, Rgb expected, int tolerance) {
    // The limit is inclusive: with tolerance 12, 203 matches 191 but 204 does not.
    return std::abs(actual.red - expected.red) <= tolerance && std::abs(actual.green - expected.green) <= tolerance &&
           std::abs(actual.blue - expected.blue) <= tolerance;
}

}  // namespace mirror_test
