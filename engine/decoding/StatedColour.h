// The colour our decoders describe their pictures in: what the bitstream states, else what upstream's caps say.
#pragma once

#include <gst/video/video-color.h>
#include <gst/video/video-info.h>
#include <gst/video/gstvideoutils.h>

namespace engine {

// ISO/IEC 23091-2 codes, as H.264, H.265 and AV1 carry them (and libavcodec and dav1d report them).
inline constexpr guint kUnstatedColourCode = 2;
// The identity matrix (RGB in YUV's planes): named in streams that mean "none", never one to convert with.
inline constexpr guint kIdentityMatrixCode = 0;

struct StatedColour {
    GstVideoColorRange range = GST_VIDEO_COLOR_RANGE_UNKNOWN;
    guint primaries = kUnstatedColourCode;
    guint transfer = kUnstatedColourCode;
    guint matrix = kUnstatedColourCode;
    bool operator==(const StatedColour&) const = default;
};

// Sets the output info's colorimetry: the bitstream's where it says one, else upstream's field by field, else
// GStreamer's default for the picture's format and size.
void DescribeOutputColour(GstVideoInfo& info, const StatedColour& stated, const GstVideoCodecState* input);

}  // namespace engine
