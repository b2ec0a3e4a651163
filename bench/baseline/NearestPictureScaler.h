// The mirror's scaler as it was before libyuv (nearest pixel by centre), kept as the paint bench's baseline.
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

#include "platform/Bitmap.h"

namespace bench {

class NearestPictureScaler {
public:
    const QImage& Render(const platform::Bitmap& bitmap, const QRect& target, const QRect& visible);

private:
    QImage image_;
    std::vector<std::size_t> columns_;
};

}  // namespace bench
