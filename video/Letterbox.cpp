/*
 * Fits a picture into an area with integer arithmetic, then adapts the result to a scaled screen.
 * LetterboxRectangle finds the limiting side and gets the other from MulDiv; DeviceCentredSpan
 * searches one axis at a time for logical coordinates whose rounded device pixels keep the bars
 * even. No state is kept between calls, and a result that cannot be had comes back as -1, nullopt
 * or a zero-length span.
 */
#include "video/Letterbox.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace video {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t magnitude = product < 0 ? std::uint64_t(-product) : std::uint64_t(product);
    const std::uint64_t divisor =
        denominator < 0 ? std::uint64_t(-std::int64_t(denominator)) : std::uint64_t(denominator);
    // Adding half the divisor before dividing rounds halves up in magnitude: 7 / 2 gives (7 + 1) /
    // 2 = 4, and -7 / 2 gives -4.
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
    // A 1000 x 1000 area at 16:9 gives h = 563 and top = 218, which leaves 219 for the bottom bar.
    const int left = (width - w) / 2;
    const int top = (height - h) / 2;
    return VideoRectangle{left, top, left + w, top + h};
}

Span DeviceCentredSpan(int areaLogicalStart, int areaDeviceStart, int deviceExtent, int deviceLength, double scale) {
    // Qt's rounding of a non-negative coordinate (qRound).
    const auto device = [scale](int logical) { return int(std::floor(logical * scale + 0.5)); };
    const int startGuess = int((areaDeviceStart + (deviceExtent - deviceLength) / 2.0) / scale);
    const int lengthGuess = int(deviceLength / scale);
    // Within two logical pixels of the guesses every scale up to 2 has a centred choice.
    Span best{0, 0};
    std::tuple<bool, int, int> bestCost{true, std::numeric_limits<int>::max(), 0};
    for (int start = startGuess - 2; start <= startGuess + 2; ++start) {
        for (int length = lengthGuess - 2; length <= lengthGuess + 2; ++length) {
            if (start < areaLogicalStart || length <= 0) continue;
            const int before = device(start) - areaDeviceStart;
            const int after = deviceExtent - before - device(length);
            if (before < 0 || after < 0) continue;
            const int offCentre = std::abs(before - after);
            // Bars within one pixel count first, then the length, then evenness. For 734 of 1000
            // pixels at scale 1.5 from origin 0, start 88 with length 490 wins: 132 + 735 + 133.
            const std::tuple<bool, int, int> cost{offCentre > 1, std::abs(device(length) - deviceLength), offCentre};
            if (cost < bestCost) {
                bestCost = cost;
                best = Span{start - areaLogicalStart, length};
            }
        }
    }
    return best;
}

}  // namespace video
