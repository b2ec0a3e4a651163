// The widen-and-scale kernel as it was before it shrank rows first: every row a clip reads widened, then scaled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/BgrWidenScale.h"
#include "pixels/WidenScale.h"

namespace bench {

// As pixels::WidenScaleClip did: the source rows and columns the clip reads widened into scratch, then
// libyuv's ARGB scaler over them.
void WidenFirstScaleClip(const pixels::BgrRows& source, int scaledWidth, int scaledHeight, const pixels::Clip& clip,
                         std::uint8_t* out, std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch);

// The same in bands of 128 output rows, as the mirror's paint called it.
void WidenFirstScaleInBands(const pixels::BgrRows& source, int scaledWidth, int scaledHeight, const pixels::Clip& clip,
                            std::uint8_t* out, std::ptrdiff_t outStride, std::vector<std::uint8_t>& scratch);

// A whole frame split over the process's row workers as pixels::BgrWidenScale splits it, through the old kernel.
class WidenFirstFrame {
public:
    explicit WidenFirstFrame(unsigned threads) : threads_(threads < 1 ? 1 : threads) {}
    void Run(const pixels::BgrRows& source, const pixels::BgrxRows& target);

private:
    unsigned threads_;
    std::vector<std::vector<std::uint8_t>> scratch_;
};

}  // namespace bench
