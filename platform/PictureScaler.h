// The mirror's picture as the screen wants it: the visible part of a bitmap, scaled and turned 32-bit in one pass.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace platform {

class PictureScaler {
public:
    // The part of target that lies inside visible, nearest pixel, rows upright whatever the bitmap's order.
    // The image's top-left is visible's. Drawn at its own size, it needs no conversion or scaling by Qt.
    const QImage& Render(const Bitmap& bitmap, const QRect& target, const QRect& visible);
    // The last image rendered.
    const QImage& Image() const { return image_; }

private:
    QImage image_;
    std::vector<std::size_t> columns_;  // byte offset in a source row of each output column
};

} // namespace platform
