// The colour description a decoded stream's caps give, its open fields filled in, and libyuv's constants for it.
#pragma once

#include <gst/video/video-info.h>

namespace libyuv {
struct YuvConstants;
}

namespace engine {

// What the caps' colorimetry states, field by field, with only what it leaves open guessed: limited range, and
// BT.709 from 720 rows up, BT.601 below. GstVideoInfo cannot be asked: it throws a whole YUV description away
// when the matrix is open ("1:0:0:0", full range, is what libav's decoders say for x264's yuvj420p) and puts
// the default for the size in its place, limited range included. Caps with no video size give the guess for SD.
GstVideoColorimetry StatedColorimetry(const GstCaps* caps);

// The constants for a complete YUV colorimetry's matrix and range.
const libyuv::YuvConstants* YuvMatrixOf(const GstVideoColorimetry& colorimetry);

}  // namespace engine
