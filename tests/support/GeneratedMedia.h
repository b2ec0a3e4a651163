// The clips tests/media's scripts make: the folder ctest's fixture filled once for every suite, else a folder
// made and filled for this process alone (a test binary run by hand).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// The clip in the fixture's folder (BIVORA_TEST_MEDIA), when the fixture made it.
std::optional<std::filesystem::path> FixtureClip(const std::string& name);

class GeneratedMedia {
public:
    // The fixture's folder when it holds the clips; else make-media and make-ffmpeg-media fill a new folder
    // under /tmp named after the suite, which goes with this object.
    explicit GeneratedMedia(const std::string& suite);
    ~GeneratedMedia();
    GeneratedMedia(const GeneratedMedia&) = delete;
    GeneratedMedia& operator=(const GeneratedMedia&) = delete;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
    bool own_ = false;
};

}  // namespace test_support
