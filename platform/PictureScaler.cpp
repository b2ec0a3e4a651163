/*
 * Scales the part of a bitmap that shows into 32-bit pixels. Render fits its own image to that
 * part and has RenderInto fill it; both work through wide_, so calls on one scaler must not
 * overlap.
 */
#include "platform/PictureScaler.h"

#include "pixels/WidenScale.h"

namespace platform {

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
    const std::ptrdiff_t stride = std::ptrdiff_t(bitmap.Stride());
    // The rows are handed over top first: a bottom-up bitmap of 4 rows with stride 100 starts at
    // byte 300 and steps by -100.
    const pixels::BgrRows source{
        bitmap.TopDown() ? bitmap.Bits() : bitmap.Bits() + std::ptrdiff_t(bitmap.Rows() - 1) * stride,
        bitmap.TopDown() ? stride : -stride, bitmap.Width(), bitmap.Rows()};
    // Where the visible part begins within the scaled picture: a target at -50 with visible at 0
    // gives 50.
    const QPoint offset = area.topLeft() - target.topLeft();
    pixels::WidenScaleInBands(source, target.width(), target.height(),
                              {offset.x(), offset.y(), area.width(), area.height()}, out, outStride, wide_);
}

}  // namespace platform
