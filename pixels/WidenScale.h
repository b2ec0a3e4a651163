// The one widen-and-scale kernel: packed 24-bit BGR to 32-bit BGRx at any size, for the renderer and the mirror.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixels {

// Rows of packed 24-bit BGR, the picture's top row first: a picture stored bottom-up has its last stored row as
// top and a negative stride.
struct BgrRows {
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int rows = 0;
};

// A part of the scaled picture, in its pixels.
struct Clip {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The clip of source scaled to scaledWidth x scaledHeight, written as 32-bit BGRx at out, which stands for the
// clip's top-left, in rows of outStride bytes. At the source's own size only widened; larger bilinear, smaller a
// box average. The fourth byte is 0xff, but 253 where libyuv's column filter ran (its weights sum to 127/128).
// Only the source rows and columns the clip reads are widened, into scratch; shrunk to a third of its rows or
// fewer, only the blended rows the clip keeps (pixels/RowsFirstScale.h).
void WidenScaleClip(const BgrRows& source, int scaledWidth, int scaledHeight, const Clip& clip, std::uint8_t* out,
                    std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch);

// The same in bands of output rows, one after the other, so that each band's widened rows stay in the cache from
// the widening to the scaling.
void WidenScaleInBands(const BgrRows& source, int scaledWidth, int scaledHeight, const Clip& clip, std::uint8_t* out,
                       std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch);

}  // namespace pixels
