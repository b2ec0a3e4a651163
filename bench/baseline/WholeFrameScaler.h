// The mirror's scaling as it was done first: the whole frame widened to 32 bits, then scaled as one picture.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace bench {

class WholeFrameScaler {
public:
    // The whole top-down bitmap at size, filtered as the mirror filters (bilinear up, box down).
    const QImage& Render(const platform::Bitmap& bitmap, QSize size);

private:
    QImage image_;
    std::vector<std::uint8_t> wide_;
};

}  // namespace bench
