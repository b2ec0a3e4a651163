/*
 * Scales by taking, for each output pixel, the source pixel under its centre: column offsets are
 * worked out once per call, then each output row reads its source row through them into a 32-bit
 * image reused while the size stays the same.
 */
#include "bench/baseline/NearestPictureScaler.h"

namespace bench {

namespace {

// The source pixel under the centre of output pixel index, with output length outLength over inLength.
int SourceIndex(int index, int outLength, int inLength) {
    // Widened to 64 bits before multiplying. For 1920 columns onto 1280, index 1 gives 3 * 1920 /
    // 2560 = 2.25, so column 2.
    return int(((2 * std::int64_t(index) + 1) * inLength) / (2 * std::int64_t(outLength)));
}

}  // namespace

const QImage& NearestPictureScaler::Render(const platform::Bitmap& bitmap, const QRect& target, const QRect& visible) {
    const QRect area = target & visible;
    if (area.isEmpty()) return image_ = QImage();
    if (image_.size() != area.size()) image_ = QImage(area.size(), QImage::Format_RGB32);
    const int width = bitmap.Width(), rows = bitmap.Rows();
    columns_.resize(std::size_t(area.width()));
    for (int x = 0; x < area.width(); ++x)
        columns_[std::size_t(x)] = std::size_t(SourceIndex(area.left() - target.left() + x, target.width(), width)) * 3;

    const std::uint8_t* bits = bitmap.Bits();
    for (int y = 0; y < area.height(); ++y) {
        int source = SourceIndex(area.top() - target.top() + y, target.height(), rows);
        // Rows stored bottom up are counted from the other end, so the picture stays upright.
        if (!bitmap.TopDown()) source = rows - 1 - source;
        const std::uint8_t* row = bits + std::size_t(source) * bitmap.Stride();
        auto* out = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const std::uint8_t* pixel = row + columns_[std::size_t(x)];
            out[x] = 0xff000000u | std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0];
        }
    }
    return image_;
}

}  // namespace bench
