#include "video/Letterbox.h"

#include <limits>

namespace video {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t magnitude = product < 0 ? std::uint64_t(-product) : std::uint64_t(product);
    const std::uint64_t divisor =
        denominator < 0 ? std::uint64_t(-std::int64_t(denominator)) : std::uint64_t(denominator);
    const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
    if (rounded > std::uint64_t(std::numeric_limits<int>::max())) return -1;
    return negative ? -int(rounded) : int(rounded);
}

std::optional<VideoRectangle> LetterboxRectangle(int width, int height, int aspectX, int aspectY) {
    if (width <= 0 || height <= 0 || aspectX <= 0 || aspectY <= 0) return std::nullopt;
    int w = width;
    int h = height;
    // height / aspectY > width / aspectX, compared exactly by cross-multiplying.
    if (std::int64_t(height) * aspectX > std::int64_t(width) * aspectY)
        h = MulDiv(aspectY, width, aspectX);
    else
        w = MulDiv(aspectX, height, aspectY);
    const int left = (width - w) / 2;
    const int top = (height - h) / 2;
    return VideoRectangle{left, top, left + w, top + h};
}

}  // namespace video
