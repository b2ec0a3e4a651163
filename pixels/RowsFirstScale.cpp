#include "pixels/RowsFirstScale.h"

#include <libyuv/convert_argb.h>
#include <libyuv/cpu_id.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_row.h>

#include <algorithm>

namespace pixels {

namespace {

// Where libyuv's ARGB scaler samples, in 16.16 fixed point, for the filter WidenScaleClip asks of it.
struct Steps {
    libyuv::FilterMode filter;
    int x, y, dx, dy;
};

Steps StepsOf(int sourceWidth, int sourceRows, int scaledWidth, int scaledHeight) {
    const bool shrinks = scaledWidth < sourceWidth || scaledHeight < sourceRows;
    Steps steps{libyuv::ScaleFilterReduce(sourceWidth, sourceRows, scaledWidth, scaledHeight,
                                          shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear),
                0, 0, 0, 0};
    libyuv::ScaleSlope(sourceWidth, sourceRows, scaledWidth, scaledHeight, steps.filter, &steps.x, &steps.y, &steps.dx,
                       &steps.dy);
    return steps;
}

constexpr int kWhole = 0x10000;

using FilterColumns = void (*)(std::uint8_t* out, const std::uint8_t* in, int width, int x, int dx);

// The column filter libyuv's ARGB scaler picks for a source this wide.
FilterColumns ColumnFilterFor(int sourceWidth) {
#if defined(HAS_SCALEARGBFILTERCOLS_SSSE3)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3) && sourceWidth < 32768) return libyuv::ScaleARGBFilterCols_SSSE3;
#endif
    return sourceWidth >= 32768 ? libyuv::ScaleARGBFilterCols64_C : libyuv::ScaleARGBFilterCols_C;
}

}  // namespace

bool ScalesRowsFirst(int sourceWidth, int sourceRows, int scaledWidth, int scaledHeight) {
    if (sourceWidth <= 0 || sourceRows <= 1 || scaledWidth <= 0 || scaledHeight <= 0) return false;
    // Reading the source from memory costs more than widening it: where blending reads nearly every row anyway,
    // widening in bands costs the same (2160 into 1080 or 1024 rows), and at under 3 source rows an output row
    // not reliably a tenth less (2160 into 800: 8 to 15% less); at 3 or more a third to a half less (bench_mirror,
    // ScaleMirrorFrameRowsFirst).
    if (std::int64_t(sourceRows) < std::int64_t(scaledHeight) * 3) return false;
    const Steps steps = StepsOf(sourceWidth, sourceRows, scaledWidth, scaledHeight);
    if (steps.filter != libyuv::kFilterBilinear && steps.filter != libyuv::kFilterBox) return false;
    // The same columns: libyuv blends the rows alone, widening nothing more than this would.
    if (steps.dx == kWhole && (steps.x & 0xffff) == 0) return false;
    // Whole steps both ways: libyuv takes the mean of a 2x2 or 4x4 block at even steps and the pixels themselves
    // at odd ones, not the filter (whose weights sum to 127/128).
    return ((steps.dx | steps.dy) & 0xffff) != 0;
}

void RowsFirstScaleClip(const BgrRows& source, int scaledWidth, int scaledHeight, const Clip& clip, std::uint8_t* out,
                        std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch) {
    const Steps steps = StepsOf(source.width, source.rows, scaledWidth, scaledHeight);
    // The source columns the clip's filter reads: each output pixel blends the column under it with the next.
    const std::int64_t fromX = steps.x + std::int64_t(clip.x) * steps.dx;
    const std::int64_t toX = fromX + std::int64_t(clip.width - 1) * steps.dx;
    const int left = int(std::clamp<std::int64_t>(fromX >> 16, 0, source.width - 1));
    const int right = int(std::clamp<std::int64_t>((toX >> 16) + 2, left + 1, source.width));
    const int columns = right - left;
    // One blended row of BGR, then the same widened, with a pixel over for the filter's read past the last.
    const std::size_t narrowBytes = (std::size_t(columns) * 3 + 63) & ~std::size_t(63);
    scratch.resize(narrowBytes + (std::size_t(columns) + 2) * 4);
    std::uint8_t* const narrow = scratch.data();
    std::uint8_t* const wide = scratch.data() + narrowBytes;
    const FilterColumns filterColumns = ColumnFilterFor(source.width);
    const int columnX = int(fromX - (std::int64_t(left) << 16));
    const std::int64_t lastY = std::int64_t(source.rows - 1) << 16;
    for (int row = 0; row < clip.height; ++row) {
        const std::int64_t y = std::min(lastY, steps.y + (std::int64_t(clip.y) + row) * steps.dy);
        const int fraction = int(y >> 8) & 255;
        const std::uint8_t* above = source.top + std::ptrdiff_t(y >> 16) * source.stride + 3 * std::ptrdiff_t(left);
        if (fraction != 0) {
            libyuv::InterpolatePlane(above, 0, above + source.stride, 0, narrow, 0, 3 * columns, 1, fraction);
            above = narrow;
        }
        libyuv::RGB24ToARGB(above, 0, wide, 0, columns, 1);
        filterColumns(out + std::ptrdiff_t(row) * outStride, wide, clip.width, columnX, steps.dx);
    }
}

}  // namespace pixels
