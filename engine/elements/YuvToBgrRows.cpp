/*
 * Turns a run of rows of a YUV frame into packed BGR through libyuv, with the matrix the caller
 * chose. ConvertYuvRows is the way in: 8-bit layouts go to BGR in one step, deeper ones are first
 * brought to 8-bit ARGB in a small scratch, a few rows at a time, and packed from there. Nothing
 * is kept between calls, so bands of one frame can run side by side as long as their rows and
 * scratch don't overlap. The scratch must hold what RowScratchBytes gives for the same format and
 * width.
 */
#include "engine/elements/YuvToBgrRows.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <algorithm>

namespace engine {

namespace {

// Rows through the ARGB scratch at a time: even (4:2:0 chroma rows stay whole) and few enough that the scratch
// stays in the core's own cache between the two steps (1920 wide: 120 KB).
constexpr int kScratchRows = 16;

// A frame's three components from one row on, strides counted in samples as libyuv counts them. In semi-planar
// layouts u and v point into the one interleaved plane.
template <typename Sample>
struct Components {
    const Sample *y, *u, *v;
    int yStride, uStride, vStride;
};

template <typename Sample>
Components<Sample> ComponentsFrom(const GstVideoFrame* frame, int row) {
    // Row 270 of a 4:2:0 frame is chroma row 135; in 4:2:2 and 4:4:4 it stays 270. An odd start in
    // 4:2:0 would pair the rows wrongly, since libyuv takes the first row it gets as the upper one
    // of a pair. The offset is added in bytes, before the cast, because GStreamer's strides are in
    // bytes.
    auto at = [&](int component) {
        const int sampled = row >> GST_VIDEO_FORMAT_INFO_H_SUB(frame->info.finfo, component);
        return reinterpret_cast<const Sample*>(static_cast<const guint8*>(GST_VIDEO_FRAME_COMP_DATA(frame, component)) +
                                               std::ptrdiff_t(sampled) * GST_VIDEO_FRAME_COMP_STRIDE(frame, component));
    };
    auto stride = [&](int component) { return GST_VIDEO_FRAME_COMP_STRIDE(frame, component) / int(sizeof(Sample)); };
    return {at(GST_VIDEO_COMP_Y),     at(GST_VIDEO_COMP_U),     at(GST_VIDEO_COMP_V),
            stride(GST_VIDEO_COMP_Y), stride(GST_VIDEO_COMP_U), stride(GST_VIDEO_COMP_V)};
}

// Has to list the same formats as the switch in HighDepthRowsToArgb: one listed only here would
// have its scratch packed into BGR without being filled, and one listed only there would reach
// EightBitRows, which writes nothing for it.
bool IsHighDepth(GstVideoFormat format) {
    switch (format) {
        case GST_VIDEO_FORMAT_I420_10LE:
        case GST_VIDEO_FORMAT_I422_10LE:
        case GST_VIDEO_FORMAT_Y444_10LE:
        case GST_VIDEO_FORMAT_I420_12LE:
        case GST_VIDEO_FORMAT_P010_10LE:
        case GST_VIDEO_FORMAT_P012_LE:
        case GST_VIDEO_FORMAT_P016_LE:
            return true;
        default:
            return false;
    }
}

// libyuv names its formats by the word, not by memory order: its RGB24 lies in memory as B, G, R,
// which is GStreamer's BGR.
void EightBitRows(const GstVideoFrame* in, const libyuv::YuvConstants* matrix, int first, int rows, guint8* bgr,
                  int bgrStride) {
    const int width = GST_VIDEO_FRAME_WIDTH(in);
    const auto [y, u, v, yStride, uStride, vStride] = ComponentsFrom<guint8>(in, first);
    switch (GST_VIDEO_FRAME_FORMAT(in)) {
        case GST_VIDEO_FORMAT_I420:
        case GST_VIDEO_FORMAT_YV12:
            libyuv::I420ToRGB24Matrix(y, yStride, u, uStride, v, vStride, bgr, bgrStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_Y42B:
            libyuv::I422ToRGB24Matrix(y, yStride, u, uStride, v, vStride, bgr, bgrStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_Y444:
            libyuv::I444ToRGB24Matrix(y, yStride, u, uStride, v, vStride, bgr, bgrStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_NV12:
            libyuv::NV12ToRGB24Matrix(y, yStride, u, uStride, bgr, bgrStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_NV21:
            // V comes first in NV21's interleaved plane, so v is where the plane's pairs begin; u
            // is one byte further in.
            libyuv::NV21ToRGB24Matrix(y, yStride, v, vStride, bgr, bgrStride, matrix, width, rows);
            break;
        default:
            break;
    }
}

void HighDepthRowsToArgb(const GstVideoFrame* in, const libyuv::YuvConstants* matrix, int first, int rows, guint8* argb,
                         int argbStride) {
    const int width = GST_VIDEO_FRAME_WIDTH(in);
    const auto [y, u, v, yStride, uStride, vStride] = ComponentsFrom<guint16>(in, first);
    switch (GST_VIDEO_FRAME_FORMAT(in)) {
        case GST_VIDEO_FORMAT_I420_10LE:
            libyuv::I010ToARGBMatrix(y, yStride, u, uStride, v, vStride, argb, argbStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_I422_10LE:
            libyuv::I210ToARGBMatrix(y, yStride, u, uStride, v, vStride, argb, argbStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_Y444_10LE:
            libyuv::I410ToARGBMatrix(y, yStride, u, uStride, v, vStride, argb, argbStride, matrix, width, rows);
            break;
        case GST_VIDEO_FORMAT_I420_12LE:
            libyuv::I012ToARGBMatrix(y, yStride, u, uStride, v, vStride, argb, argbStride, matrix, width, rows);
            break;
        // The samples sit in the word's top bits in all three, so one kernel reads them alike.
        case GST_VIDEO_FORMAT_P010_10LE:
        case GST_VIDEO_FORMAT_P012_LE:
        case GST_VIDEO_FORMAT_P016_LE:
            // Limited-range white is the same word in each: 940 << 6, 3760 << 4 and 235 << 8 are
            // all 60160.
            libyuv::P010ToARGBMatrix(y, yStride, u, uStride, argb, argbStride, matrix, width, rows);
            break;
        default:
            break;
    }
}

}  // namespace

// Zero for 8-bit layouts, which never touch the scratch. The size doesn't depend on the number of
// rows, as each chunk reuses the same space.
std::size_t RowScratchBytes(GstVideoFormat format, int width) {
    return IsHighDepth(format) ? std::size_t(4) * std::size_t(std::max(width, 0)) * kScratchRows : 0;
}

void ConvertYuvRows(const GstVideoFrame* in, GstVideoFrame* out, const libyuv::YuvConstants* matrix, int first,
                    int rows, std::uint8_t* scratch) {
    const int bgrStride = GST_VIDEO_FRAME_PLANE_STRIDE(out, 0);
    auto* bgr = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0)) + std::ptrdiff_t(first) * bgrStride;
    if (!IsHighDepth(GST_VIDEO_FRAME_FORMAT(in))) {
        EightBitRows(in, matrix, first, rows, bgr, bgrStride);
        return;
    }
    const int width = GST_VIDEO_FRAME_WIDTH(in);
    const int argbStride = 4 * width;
    // 270 rows make 16 chunks of 16 and a last one of 14. The even step keeps each chunk's start
    // as even as first is.
    for (int done = 0; done < rows; done += kScratchRows) {
        const int chunk = std::min(kScratchRows, rows - done);
        HighDepthRowsToArgb(in, matrix, first + done, chunk, scratch, argbStride);
        // bgr already points at row first, so only done is added here, while the source above
        // counts from the frame's top.
        libyuv::ARGBToRGB24(scratch, argbStride, bgr + std::ptrdiff_t(done) * bgrStride, bgrStride, width, chunk);
    }
}

}  // namespace engine
