// The letterbox rule: where a picture of a given aspect ratio goes in a client area.
#pragma once

#include <cstdint>
#include <optional>

namespace video {

struct VideoRectangle {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const VideoRectangle&) const = default;
};

// number * numerator / denominator from the exact 64-bit product, rounded to nearest with halves
// away from zero; -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator);

// The picture of aspect ratio aspectX:aspectY centred in a width x height area at full width or
// full height, whichever fits (full height on a tie); an odd spare pixel goes to the right or
// bottom bar. None for an empty area or an aspect ratio with a zero side.
std::optional<VideoRectangle> LetterboxRectangle(int width, int height, int aspectX, int aspectY);

// One axis of a child window, in logical pixels.
struct Span {
    int start = 0;
    int length = 0;
    bool operator==(const Span&) const = default;
};

// Qt places a child window in logical pixels and rounds its position and its length, each on its own,
// to the nearest device pixel, so a picture centred in logical pixels can come out off centre on a
// scaled screen (at 1.5, bars of 134 and 132 device pixels). The span, relative to the area's start,
// whose device pixels put a picture of about deviceLength into an area deviceExtent long with the two
// bars equal within one device pixel, the length as near deviceLength as that allows. The area begins
// at areaLogicalStart (logical) and areaDeviceStart (device pixels) in the native window it lies in.
Span DeviceCentredSpan(int areaLogicalStart, int areaDeviceStart, int deviceExtent, int deviceLength, double scale);

}  // namespace video
