// Shrinking a picture's rows before widening them: the kept rows of packed BGR are blended byte by byte (each
// byte column is one channel of one pixel), only those are widened, and each is then scaled across.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/WidenScale.h"

namespace pixels {

// Whether RowsFirstScaleClip serves this scaling: at least 3 source rows an output row, and where libyuv's
// ARGB scaler would blend each output row from two source rows and filter it across, so that the two agree
// within a level.
bool ScalesRowsFirst(int sourceWidth, int sourceRows, int scaledWidth, int scaledHeight);

// As WidenScaleClip, for a scaling ScalesRowsFirst accepts; scratch holds one row.
void RowsFirstScaleClip(const BgrRows& source, int scaledWidth, int scaledHeight, const Clip& clip, std::uint8_t* out,
                        std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch);

}  // namespace pixels
