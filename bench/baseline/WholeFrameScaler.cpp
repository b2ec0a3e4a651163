/*
 * Widens the whole bitmap to 32 bits in a buffer kept between calls, then has libyuv scale that
 * into an image reused while the size stays the same.
 */
#include "bench/baseline/WholeFrameScaler.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

namespace bench {

const QImage& WholeFrameScaler::Render(const platform::Bitmap& bitmap, QSize size) {
    const int width = bitmap.Width(), rows = bitmap.Rows();
    wide_.resize(std::size_t(width) * 4 * std::size_t(rows));
    libyuv::RGB24ToARGB(bitmap.Bits(), int(bitmap.Stride()), wide_.data(), width * 4, width, rows);
    if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
    // One shrinking side is enough for the box filter; 1280x720 to 1280x1024 shrinks neither and
    // stays bilinear.
    const bool shrinks = size.width() < width || size.height() < rows;
    libyuv::ARGBScale(wide_.data(), width * 4, width, rows, image_.bits(), int(image_.bytesPerLine()), size.width(),
                      size.height(), shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear);
    return image_;
}

}  // namespace bench
