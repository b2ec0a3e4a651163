#include "engine/elements/YuvMatrices.h"

#include <libyuv/convert_argb.h>
#include <libyuv/row.h>

#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// libyuv's limited-range tables hold U's weight on blue (2 (1 - Kb) 255/224, in 64ths) at no more than 128,
// where BT.601 needs 129, BT.709 135 and BT.2020 137: saturated blue came out 182 for 191 in BT.709 and yellow
// kept 9 of blue. Its x86 rows take the exact weight (an unsigned byte); measured within 1 of the exact
// conversion over the whole YUV cube. The full-range tables are below the bound and right as they are.
libyuv::YuvConstants WithExactBlue(const libyuv::YuvConstants& rounded, double kb) {
    libyuv::YuvConstants exact = rounded;
#if defined(__x86_64__) || defined(__i386__)
    const auto weight = static_cast<std::uint8_t>(std::lround(2.0 * (1.0 - kb) * 255.0 / 224.0 * 64.0));
    for (std::size_t i = 0; i < sizeof exact.kUVToB; ++i)
        if (exact.kUVToB[i] != 0) exact.kUVToB[i] = weight;
#else
    (void)kb;
#endif
    return exact;
}

constexpr int kHdRows = 720;

}  // namespace

GstVideoColorimetry StatedColorimetry(const GstCaps* caps) {
    GstVideoColorimetry stated{GST_VIDEO_COLOR_RANGE_UNKNOWN, GST_VIDEO_COLOR_MATRIX_UNKNOWN,
                               GST_VIDEO_TRANSFER_UNKNOWN, GST_VIDEO_COLOR_PRIMARIES_UNKNOWN};
    gint height = 0;
    if (caps && gst_caps_get_size(caps) > 0) {
        const GstStructure* format = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(format, "height", &height);
        const gchar* described = gst_structure_get_string(format, "colorimetry");
        if (described && !gst_video_colorimetry_from_string(&stated, described))
            stated = {GST_VIDEO_COLOR_RANGE_UNKNOWN, GST_VIDEO_COLOR_MATRIX_UNKNOWN, GST_VIDEO_TRANSFER_UNKNOWN,
                      GST_VIDEO_COLOR_PRIMARIES_UNKNOWN};
    }
    const bool hd = height >= kHdRows;
    if (stated.range == GST_VIDEO_COLOR_RANGE_UNKNOWN) stated.range = GST_VIDEO_COLOR_RANGE_16_235;
    // RGB's identity matrix on YUV caps names no YUV matrix either.
    if (stated.matrix == GST_VIDEO_COLOR_MATRIX_UNKNOWN || stated.matrix == GST_VIDEO_COLOR_MATRIX_RGB)
        stated.matrix = hd ? GST_VIDEO_COLOR_MATRIX_BT709 : GST_VIDEO_COLOR_MATRIX_BT601;
    const bool wide = stated.matrix == GST_VIDEO_COLOR_MATRIX_BT2020;
    if (stated.transfer == GST_VIDEO_TRANSFER_UNKNOWN)
        stated.transfer = wide ? GST_VIDEO_TRANSFER_BT2020_10 : GST_VIDEO_TRANSFER_BT709;
    if (stated.primaries == GST_VIDEO_COLOR_PRIMARIES_UNKNOWN)
        stated.primaries = wide                                            ? GST_VIDEO_COLOR_PRIMARIES_BT2020
                           : stated.matrix == GST_VIDEO_COLOR_MATRIX_BT709 ? GST_VIDEO_COLOR_PRIMARIES_BT709
                                                                           : GST_VIDEO_COLOR_PRIMARIES_SMPTE170M;
    return stated;
}

const libyuv::YuvConstants* YuvMatrixOf(const GstVideoColorimetry& colorimetry) {
    static const libyuv::YuvConstants bt601 = WithExactBlue(libyuv::kYuvI601Constants, 0.114);
    static const libyuv::YuvConstants bt709 = WithExactBlue(libyuv::kYuvH709Constants, 0.0722);
    static const libyuv::YuvConstants bt2020 = WithExactBlue(libyuv::kYuv2020Constants, 0.0593);

    const bool full = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    switch (colorimetry.matrix) {
        // SMPTE 240M's weights are within a step of BT.709's.
        case GST_VIDEO_COLOR_MATRIX_BT709:
        case GST_VIDEO_COLOR_MATRIX_SMPTE240M:
            return full ? &libyuv::kYuvF709Constants : &bt709;
        case GST_VIDEO_COLOR_MATRIX_BT2020:
            return full ? &libyuv::kYuvV2020Constants : &bt2020;
        // FCC's are within a step of BT.601's.
        default:
            return full ? &libyuv::kYuvJPEGConstants : &bt601;
    }
}

}  // namespace engine
