/*
 * Widens to 32 bits the source rows and columns that a clip of the scaled picture reads, then has
 * libyuv scale them into that clip. The band variant walks a clip in short strips through one
 * scratch buffer. The frame variant instead cuts the picture into one share of rows per worker,
 * each with its own scratch, and runs a lone share directly.
 */
#include "bench/baseline/WidenFirstScale.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

#include "pixels/RowWorkers.h"

namespace bench {

namespace {

constexpr int kBandRows = 128;
constexpr std::int64_t kPixelsPerThread = 320 * 240;

template <typename Byte>
Byte* At(Byte* base, std::intptr_t bytes) {
    // Goes through integers because the result may lie before the buffer, where plain pointer
    // arithmetic is undefined.
    return reinterpret_cast<Byte*>(reinterpret_cast<std::intptr_t>(base) + bytes);
}

}  // namespace

void WidenFirstScaleClip(const pixels::BgrRows& source, int scaledWidth, int scaledHeight, const pixels::Clip& clip,
                         std::uint8_t* out, std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch) {
    if (source.width <= 0 || source.rows <= 0 || clip.width <= 0 || clip.height <= 0) return;
    const int stride = int(source.stride), toNext = int(outStride);
    if (scaledWidth == source.width && scaledHeight == source.rows) {
        libyuv::RGB24ToARGB(At(source.top, std::intptr_t(clip.y) * stride + 3 * std::intptr_t(clip.x)), stride, out,
                            toNext, clip.width, clip.height);
        return;
    }
    const int left = std::max(0, int(std::int64_t(clip.x) * source.width / scaledWidth) - 2);
    const int right = std::min(source.width, int((std::int64_t(clip.x) + clip.width) * source.width / scaledWidth) + 3);
    // The rows the clip reaches, with a margin for the filter's neighbours: output rows 128 to 255
    // of 1024 over 1080 source rows give 135 - 2 = 133 up to 270 + 3 = 273, so 140 rows are
    // widened.
    const int first = std::max(0, int(std::int64_t(clip.y) * source.rows / scaledHeight) - 2);
    const int last = std::min(source.rows, int((std::int64_t(clip.y) + clip.height) * source.rows / scaledHeight) + 3);
    const int wideStride = source.width * 4;
    scratch.resize(std::size_t(last - first) * std::size_t(wideStride));
    libyuv::RGB24ToARGB(At(source.top, std::intptr_t(first) * stride + 3 * std::intptr_t(left)), stride,
                        scratch.data() + 4 * left, wideStride, right - left, last - first);
    const bool shrinks = scaledWidth < source.width || scaledHeight < source.rows;
    // libyuv takes the origin of both whole pictures and works on the clip alone, so each pointer
    // is moved back by the part its buffer leaves out.
    libyuv::ARGBScaleClip(At(scratch.data(), -std::intptr_t(first) * wideStride), wideStride, source.width, source.rows,
                          At(out, -std::intptr_t(clip.y) * toNext - std::intptr_t(clip.x) * 4), toNext, scaledWidth,
                          scaledHeight, clip.x, clip.y, clip.width, clip.height,
                          shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear);
}

void WidenFirstScaleInBands(const pixels::BgrRows& source, int scaledWidth, int scaledHeight, const pixels::Clip& clip,
                            std::uint8_t* out, std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch) {
    for (int band = 0; band < clip.height; band += kBandRows) {
        const pixels::Clip rows{clip.x, clip.y + band, clip.width, std::min(kBandRows, clip.height - band)};
        WidenFirstScaleClip(source, scaledWidth, scaledHeight, rows, out + std::ptrdiff_t(band) * outStride, outStride,
                            scratch);
    }
}

void WidenFirstFrame::Run(const pixels::BgrRows& source, const pixels::BgrxRows& target) {
    if (target.width <= 0 || target.rows <= 0) return;
    const std::int64_t area = std::int64_t(target.width) * target.rows;
    // One thread per 76800 output pixels, but at least one: 500x281 is 140500 pixels and gets one,
    // whatever threads_ is.
    const unsigned threads = unsigned(std::clamp<std::int64_t>(area / kPixelsPerThread, 1, threads_));
    scratch_.resize(threads);
    // Neighbouring shares meet without gap or overlap: 281 rows over two workers split at 140, and
    // the last share ends at 281.
    const auto share = [&](unsigned index) { return int(std::int64_t(target.rows) * index / threads); };
    const auto band = [&](unsigned index) {
        const pixels::Clip rows{0, share(index), target.width, share(index + 1) - share(index)};
        WidenFirstScaleClip(source, target.width, target.rows, rows,
                            target.top + std::ptrdiff_t(rows.y) * target.stride, target.stride, scratch_[index]);
    };
    if (threads == 1) return band(0);
    pixels::RowBands(threads).Run(band);
}

}  // namespace bench
