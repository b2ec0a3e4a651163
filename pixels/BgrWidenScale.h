// One frame of packed 24-bit BGR to 32-bit BGRx at any size, its rows split over the process's row workers.
#pragma once

#include <cstdint>
#include <vector>

#include "pixels/WidenScale.h"

namespace pixels {

// Rows of 32-bit pixels to write, the top row first.
struct BgrxRows {
    std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int rows = 0;
};

class BgrWidenScale {
public:
    explicit BgrWidenScale(unsigned threads) : threads_(threads < 1 ? 1 : threads) {}

    // The whole of target from the whole of source, as WidenScaleClip draws it.
    void Run(const BgrRows& source, const BgrxRows& target);

private:
    unsigned threads_;
    std::vector<std::vector<std::uint8_t>> scratch_;  // one per band, kept from frame to frame
};

}  // namespace pixels
