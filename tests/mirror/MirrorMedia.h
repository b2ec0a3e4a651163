// Generated video for the mirror tests: solid-colour clips written once per process with gst-launch-1.0.
#pragma once

#include <string>

namespace mirror_test {

struct Rgb {
    int red, green, blue;
};

// A clip of frames of one colour, 321x241 unless told otherwise, VP8 in WebM; made on first use.
std::string SolidClip(const std::string& name, Rgb colour, int width = 321, int height = 241, int frames = 10);

// A clip that tests/media/make-ffmpeg-media writes: from ctest's fixture (BIVORA_TEST_MEDIA), else all of them
// are made on first use.
std::string FfmpegClip(const std::string& name);

// True when every channel is within tolerance (VP8 and the colour conversions round).
bool Near(Rgb actual, Rgb expected, int tolerance = 12);

}  // namespace mirror_test

namespace mirror_test {
// 10 frames of 160x120, then 10 of 240x180, in one VP8 stream.
std::string SizeChangeClip();
}  // namespace mirror_test
