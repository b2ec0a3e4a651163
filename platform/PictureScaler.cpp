#include "platform/PictureScaler.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

namespace platform {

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

const QImage& PictureScaler::Render(const Bitmap& bitmap, const QRect& target, const QRect& visible) {
    const QRect area = target & visible;
    if (area.isEmpty()) {
        image_ = QImage();
        return image_;
    }
    // Kept from paint to paint: a frame of the same size is written over the last one, no allocation.
    if (image_.size() != area.size()) image_ = QImage(area.size(), QImage::Format_RGB32);
    RenderInto(bitmap, target, visible, image_.bits(), int(image_.bytesPerLine()));
    return image_;
}

void PictureScaler::RenderInto(const Bitmap& bitmap, const QRect& target, const QRect& visible, std::uint8_t* out,
                               int outStride) {
    const QRect area = target & visible;
    if (area.isEmpty()) return;
    const int width = bitmap.Width(), rows = bitmap.Rows();
    const int stride = int(bitmap.Stride());
    // libyuv's RGB24 is blue, green, red in memory and its ARGB is Qt's RGB32 on a little-endian machine.
    const QPoint offset = area.topLeft() - target.topLeft();

    if (target.size() == QSize(width, rows)) {
        // Unscaled: only the rows and columns that show are widened.
        const int sourceRow = bitmap.TopDown() ? offset.y() : rows - offset.y() - area.height();
        const std::uint8_t* first =
            bitmap.Bits() + std::size_t(sourceRow) * bitmap.Stride() + 3 * std::size_t(offset.x());
        libyuv::RGB24ToARGB(first, stride, out, outStride, area.width(),
                            bitmap.TopDown() ? area.height() : -area.height());
        return;
    }
    // In bands of output rows, each widening only the source rows it reads, so that those stay in the cache from
    // the widening to the scaling: the whole frame widened at once would go through memory twice.
    const int sourceStride = width * 4;
    const bool shrinks = target.width() < width || target.height() < rows;
    const auto filter = shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear;
    const int sourceLeft = std::max(0, int(std::int64_t(offset.x()) * width / target.width()) - 2);
    const int sourceRight =
        std::min(width, int((std::int64_t(offset.x()) + area.width()) * width / target.width()) + 3);
    for (int band = 0; band < area.height(); band += kBandRows) {
        const int bandRows = std::min(kBandRows, area.height() - band);
        const std::int64_t top = std::int64_t(offset.y()) + band;
        // Every row a box or a bilinear tap of these output rows can reach, with a margin.
        const int first = std::max(0, int(top * rows / target.height()) - 2);
        const int last = std::min(rows, int((top + bandRows) * rows / target.height()) + 3);
        wide_.resize(std::size_t(last - first) * std::size_t(sourceStride));
        const int stored = bitmap.TopDown() ? first : rows - last;
        libyuv::RGB24ToARGB(bitmap.Bits() + std::size_t(stored) * bitmap.Stride() + 3 * std::size_t(sourceLeft), stride,
                            wide_.data() + 4 * sourceLeft, sourceStride, sourceRight - sourceLeft,
                            bitmap.TopDown() ? last - first : first - last);
        // libyuv takes the whole source and the whole scaled picture, and reads and writes only the clip: the
        // bases are where row 0 of each would be.
        const auto* source = At(wide_.data(), -std::intptr_t(first) * sourceStride);
        auto* origin = At(out, (std::intptr_t(band) - top) * outStride - std::intptr_t(offset.x()) * 4);
        libyuv::ARGBScaleClip(source, sourceStride, width, rows, origin, outStride, target.width(), target.height(),
                              offset.x(), int(top), area.width(), bandRows, filter);
    }
}

}  // namespace platform
