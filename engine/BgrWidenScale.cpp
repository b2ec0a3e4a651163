#include "engine/BgrWidenScale.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

#include "pixels/RowWorkers.h"

namespace engine {

namespace {

// Below this many output pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsPerThread = 320 * 240;

// libyuv wants the base of the whole scaled picture and writes only its clip: where row 0 would be.
std::uint8_t* RowZero(std::uint8_t* row, int index, int stride) {
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::intptr_t>(row) - std::intptr_t(index) * stride);
}

}  // namespace

void BgrWidenScale::RunRows(const PixelPlane& source, const PixelTarget& target, int first, int last,
                            std::vector<std::uint8_t>& scratch) {
    std::uint8_t* out = target.bytes + std::size_t(first) * std::size_t(target.stride);
    if (source.width == target.width && source.rows == target.rows) {
        // libyuv's RGB24 is GStreamer's BGR and its ARGB is BGRx/BGRA in memory.
        libyuv::RGB24ToARGB(source.bytes + std::size_t(first) * std::size_t(source.stride), source.stride, out,
                            target.stride, target.width, last - first);
        return;
    }
    // The source rows that a bilinear tap or a box of these output rows reaches, with a margin of two.
    const int top = std::max(0, int(std::int64_t(first) * source.rows / target.rows) - 2);
    const int bottom = std::min(source.rows, int(std::int64_t(last) * source.rows / target.rows) + 3);
    const int wideStride = source.width * 4;
    scratch.resize(std::size_t(bottom - top) * std::size_t(wideStride));
    libyuv::RGB24ToARGB(source.bytes + std::size_t(top) * std::size_t(source.stride), source.stride, scratch.data(),
                        wideStride, source.width, bottom - top);
    const bool shrinks = target.width < source.width || target.rows < source.rows;
    libyuv::ARGBScaleClip(RowZero(scratch.data(), top, wideStride), wideStride, source.width, source.rows,
                          RowZero(out, first, target.stride), target.stride, target.width, target.rows, 0, first,
                          target.width, last - first, shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear);
}

void BgrWidenScale::Run(const PixelPlane& source, const PixelTarget& target) {
    if (source.width <= 0 || source.rows <= 0 || target.width <= 0 || target.rows <= 0) return;
    const std::int64_t area = std::int64_t(target.width) * target.rows;
    const unsigned threads = unsigned(std::clamp<std::int64_t>(area / kPixelsPerThread, 1, threads_));
    scratch_.resize(threads);
    if (threads == 1) return RunRows(source, target, 0, target.rows, scratch_[0]);
    const auto share = [&](unsigned index) { return int(std::int64_t(target.rows) * index / threads); };
    pixels::RowBands(threads).Run(
        [&](unsigned index) { RunRows(source, target, share(index), share(index + 1), scratch_[index]); });
}

}  // namespace engine
