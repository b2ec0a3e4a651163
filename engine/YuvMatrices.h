// libyuv's colour constants for a stream's matrix and range, with the blue weight that libyuv rounds down put back.
#pragma once

#include <gst/video/video-info.h>

namespace libyuv {
struct YuvConstants;
}

namespace engine {

// The constants for the caps' matrix and range; a matrix they leave open is the one GStreamer's defaults give
// such a picture (BT.709 from 720 rows up, BT.601 below).
const libyuv::YuvConstants* YuvMatrixOf(const GstVideoInfo& info);

}  // namespace engine
