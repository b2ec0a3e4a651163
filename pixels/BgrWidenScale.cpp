#include "pixels/BgrWidenScale.h"

#include <algorithm>

#include "pixels/RowWorkers.h"

namespace pixels {

namespace {

// Below this many output pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsPerThread = 320 * 240;

}  // namespace

void BgrWidenScale::Run(const BgrRows& source, const BgrxRows& target) {
    if (target.width <= 0 || target.rows <= 0) return;
    const std::int64_t area = std::int64_t(target.width) * target.rows;
    const unsigned threads = unsigned(std::clamp<std::int64_t>(area / kPixelsPerThread, 1, threads_));
    scratch_.resize(threads);
    const auto share = [&](unsigned index) { return int(std::int64_t(target.rows) * index / threads); };
    const auto band = [&](unsigned index) {
        const Clip rows{0, share(index), target.width, share(index + 1) - share(index)};
        // In bands within the share too: a share's widened rows at once (8 MB of a 2160p frame over two workers)
        // went out to memory and back, and the step cost twice as much.
        WidenScaleInBands(source, target.width, target.rows, rows, target.top + std::ptrdiff_t(rows.y) * target.stride,
                          target.stride, scratch_[index]);
    };
    if (threads == 1) return band(0);
    RowBands(threads).Run(band);
}

}  // namespace pixels
