#include "pixels/WidenScale.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

#include "pixels/RowsFirstScale.h"

namespace pixels {

namespace {

// Output rows per band. Each band widens a margin of source rows again and sets the scaler up again: at 32 a
// 1080p frame into 1280x1024 took 2.5 ms, at 128 2.1 (the whole frame widened first 3.5), with the band's widened
// rows (about 1 MB) still in the cache; at 256 it grew again (bench_mirror --benchmark_filter=InBands).
constexpr int kBandRows = 128;

// A pointer moved by bytes, which may lie outside the block: libyuv adds the clip's offset back.
template <typename Byte>
Byte* At(Byte* base, std::intptr_t bytes) {
    return reinterpret_cast<Byte*>(reinterpret_cast<std::intptr_t>(base) + bytes);
}

}  // namespace

void WidenScaleClip(const BgrRows& source, int scaledWidth, int scaledHeight, const Clip& clip, std::uint8_t* out,
                    std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch) {
    if (source.width <= 0 || source.rows <= 0 || clip.width <= 0 || clip.height <= 0) return;
    const int stride = int(source.stride), toNext = int(outStride);
    // libyuv's RGB24 is B, G, R in memory and its ARGB is B, G, R, A: X's BGRx and Qt's RGB32 on this machine.
    if (scaledWidth == source.width && scaledHeight == source.rows) {
        libyuv::RGB24ToARGB(At(source.top, std::intptr_t(clip.y) * stride + 3 * std::intptr_t(clip.x)), stride, out,
                            toNext, clip.width, clip.height);
        return;
    }
    // Shrunk to a third of the rows or fewer, the filter reads two source rows for each output row and skips the
    // rest: blend those two first and widen only the blend.
    if (ScalesRowsFirst(source.width, source.rows, scaledWidth, scaledHeight))
        return RowsFirstScaleClip(source, scaledWidth, scaledHeight, clip, out, outStride, scratch);
    // Every source row and column that a bilinear tap or a box of the clip reaches, with a margin of two.
    const int left = std::max(0, int(std::int64_t(clip.x) * source.width / scaledWidth) - 2);
    const int right = std::min(source.width, int((std::int64_t(clip.x) + clip.width) * source.width / scaledWidth) + 3);
    const int first = std::max(0, int(std::int64_t(clip.y) * source.rows / scaledHeight) - 2);
    const int last = std::min(source.rows, int((std::int64_t(clip.y) + clip.height) * source.rows / scaledHeight) + 3);
    const int wideStride = source.width * 4;
    scratch.resize(std::size_t(last - first) * std::size_t(wideStride));
    libyuv::RGB24ToARGB(At(source.top, std::intptr_t(first) * stride + 3 * std::intptr_t(left)), stride,
                        scratch.data() + 4 * left, wideStride, right - left, last - first);
    // libyuv takes the whole source and the whole scaled picture, and reads and writes only the clip: the bases are
    // where row 0 of each would be.
    const bool shrinks = scaledWidth < source.width || scaledHeight < source.rows;
    libyuv::ARGBScaleClip(At(scratch.data(), -std::intptr_t(first) * wideStride), wideStride, source.width, source.rows,
                          At(out, -std::intptr_t(clip.y) * toNext - std::intptr_t(clip.x) * 4), toNext, scaledWidth,
                          scaledHeight, clip.x, clip.y, clip.width, clip.height,
                          shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear);
}

void WidenScaleInBands(const BgrRows& source, int scaledWidth, int scaledHeight, const Clip& clip, std::uint8_t* out,
                       std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch) {
    for (int band = 0; band < clip.height; band += kBandRows) {
        const Clip rows{clip.x, clip.y + band, clip.width, std::min(kBandRows, clip.height - band)};
        WidenScaleClip(source, scaledWidth, scaledHeight, rows, out + std::ptrdiff_t(band) * outStride, outStride,
                       scratch);
    }
}

}  // namespace pixels
