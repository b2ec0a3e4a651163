// The mirror's picture as the screen wants it: the visible part of a bitmap, filtered to its size and turned 32-bit.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace platform {

class PictureScaler {
public:
    // The part of target that lies inside visible, rows upright whatever the bitmap's order: bilinear where the
    // picture grows, a box average where it shrinks, the pixels themselves at its own size. The image's top-left
    // is visible's. Drawn at its own size, it needs no conversion or scaling by Qt.
    const QImage& Render(const Bitmap& bitmap, const QRect& target, const QRect& visible);
    // The same part written at out, which stands for the visible part's top-left, in rows of outStride bytes of
    // 32-bit pixels: a paint writes it straight into the window's backing store.
    void RenderInto(const Bitmap& bitmap, const QRect& target, const QRect& visible, std::uint8_t* out, int outStride);
    // The last image rendered.
    const QImage& Image() const { return image_; }

private:
    QImage image_;
    std::vector<std::uint8_t> wide_;  // the source rows a band reads, at 32 bits
};

}  // namespace platform
