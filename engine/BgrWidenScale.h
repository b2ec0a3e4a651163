// One frame of packed 24-bit BGR to 32-bit BGRx at any size, by libyuv, its rows split over the process's row workers.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct PixelPlane {
    const std::uint8_t* bytes = nullptr;
    int stride = 0;
    int width = 0;
    int rows = 0;
};

struct PixelTarget {
    std::uint8_t* bytes = nullptr;
    int stride = 0;
    int width = 0;
    int rows = 0;
};

class BgrWidenScale {
public:
    explicit BgrWidenScale(unsigned threads) : threads_(threads < 1 ? 1 : threads) {}

    // At the same size only widened; larger bilinear, smaller a box average. The fourth byte is 0xff.
    void Run(const PixelPlane& source, const PixelTarget& target);

private:
    // Output rows [first, last) of target from source, with scratch for the source rows they read.
    static void RunRows(const PixelPlane& source, const PixelTarget& target, int first, int last,
                        std::vector<std::uint8_t>& scratch);

    unsigned threads_;
    std::vector<std::vector<std::uint8_t>> scratch_;  // one per band, kept from frame to frame
};

}  // namespace engine
