// Rows of one decoded YUV frame to packed BGR through libyuv, for each layout and bit depth it has kernels for.
#pragma once

#include <gst/video/video-frame.h>

#include <cstddef>
#include <cstdint>

namespace libyuv {
struct YuvConstants;
}

namespace engine {

// Scratch one band needs for rows of this width: libyuv turns high-depth YUV into ARGB only, so such rows pass
// through a few rows of ARGB on their way to BGR. Nothing for 8-bit layouts, which go to BGR in one step.
std::size_t RowScratchBytes(GstVideoFormat format, int width);

// Rows first to first + rows of in into the same rows of out; first is even where chroma has half the rows.
// scratch holds RowScratchBytes for the frame's format and width.
void ConvertYuvRows(const GstVideoFrame* in, GstVideoFrame* out, const libyuv::YuvConstants* matrix, int first,
                    int rows, std::uint8_t* scratch);

}  // namespace engine
