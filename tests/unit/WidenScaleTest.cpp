// The widen-and-scale kernel against the plain way (the whole frame widened, then libyuv's ARGB scaler over it):
// within one level on noise and on gradients, for whole pictures, clips, bands and row workers, either row order.
#include <gtest/gtest.h>

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pixels/BgrWidenScale.h"
#include "pixels/RowsFirstScale.h"
#include "pixels/WidenScale.h"

namespace {

struct ScaleCase {
    int width, rows, scaledWidth, scaledHeight;
    bool rowsFirst;  // whether the rows are shrunk before widening (else the kernel widens every row it reads)
};

// A packed BGR picture with rows of stride bytes (padded), stored last row first when bottomUp.
struct Picture {
    Picture(int width, int rows, bool noise, bool bottomUp) : width(width), rows(rows), bottomUp(bottomUp) {
        bytes.resize(stride() * std::size_t(rows));
        std::mt19937 random(unsigned(width * 7919 + rows));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = Row(y) + 3 * x;
                if (noise) {
                    for (int c = 0; c < 3; ++c) pixel[c] = std::uint8_t(random());
                } else {
                    pixel[0] = std::uint8_t(255 * x / std::max(1, width - 1));
                    pixel[1] = std::uint8_t(255 * y / std::max(1, rows - 1));
                    pixel[2] = std::uint8_t(255 * (x + y) / std::max(1, width + rows - 2));
                }
            }
    }
    std::size_t stride() const { return (std::size_t(width) * 3 + 7) & ~std::size_t(3); }
    std::uint8_t* Row(int y) { return bytes.data() + std::size_t(bottomUp ? rows - 1 - y : y) * stride(); }
    pixels::BgrRows Rows() {
        return {Row(0), bottomUp ? -std::ptrdiff_t(stride()) : std::ptrdiff_t(stride()), width, rows};
    }

    int width, rows;
    bool bottomUp;
    std::vector<std::uint8_t> bytes;
};

// The plain way: every row widened, one ARGB scale of the whole.
std::vector<std::uint8_t> Reference(Picture& picture, int scaledWidth, int scaledHeight) {
    const pixels::BgrRows rows = picture.Rows();
    std::vector<std::uint8_t> wide(std::size_t(rows.width) * 4 * std::size_t(rows.rows));
    libyuv::RGB24ToARGB(rows.top, int(rows.stride), wide.data(), rows.width * 4, rows.width, rows.rows);
    std::vector<std::uint8_t> scaled(std::size_t(scaledWidth) * 4 * std::size_t(scaledHeight));
    const bool shrinks = scaledWidth < rows.width || scaledHeight < rows.rows;
    libyuv::ARGBScale(wide.data(), rows.width * 4, rows.width, rows.rows, scaled.data(), scaledWidth * 4, scaledWidth,
                      scaledHeight, shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear);
    return scaled;
}

// The largest difference of a byte between the clip written at out and the same part of the whole reference.
int WorstDifference(const std::vector<std::uint8_t>& whole, int scaledWidth, const pixels::Clip& clip,
                    const std::uint8_t* out, std::ptrdiff_t outStride) {
    int worst = 0;
    for (int y = 0; y < clip.height; ++y)
        for (int x = 0; x < clip.width; ++x) {
            const std::uint8_t* got = out + y * outStride + 4 * x;
            const std::uint8_t* want = whole.data() + (std::size_t(clip.y + y) * scaledWidth + clip.x + x) * 4;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(got[c]) - int(want[c])));
        }
    return worst;
}

class WidenScaleSizes : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WidenScaleSizes, MatchesTheWholeFrameWidenedThenScaled) {
    const ScaleCase c = GetParam();
    EXPECT_EQ(pixels::ScalesRowsFirst(c.width, c.rows, c.scaledWidth, c.scaledHeight), c.rowsFirst);
    // A clip off every edge (as the mirror's part of a picture larger than the window) and the whole picture.
    const pixels::Clip whole{0, 0, c.scaledWidth, c.scaledHeight};
    const pixels::Clip inner{c.scaledWidth / 5, c.scaledHeight / 3, std::max(1, c.scaledWidth * 3 / 5),
                             std::max(1, c.scaledHeight / 2)};
    for (const bool noise : {true, false})
        for (const bool bottomUp : {false, true}) {
            SCOPED_TRACE(std::string(noise ? "noise" : "gradient") + (bottomUp ? ", bottom-up" : ", top-down"));
            Picture picture(c.width, c.rows, noise, bottomUp);
            const std::vector<std::uint8_t> reference = Reference(picture, c.scaledWidth, c.scaledHeight);
            std::vector<std::uint8_t> scratch;
            for (const pixels::Clip& clip : {whole, inner}) {
                SCOPED_TRACE(testing::Message()
                             << "clip at " << clip.x << "," << clip.y << " " << clip.width << "x" << clip.height);
                const std::ptrdiff_t outStride = std::ptrdiff_t(clip.width) * 4 + 12;
                std::vector<std::uint8_t> out(std::size_t(outStride) * std::size_t(clip.height));
                pixels::WidenScaleClip(picture.Rows(), c.scaledWidth, c.scaledHeight, clip, out.data(), outStride,
                                       scratch);
                EXPECT_LE(WorstDifference(reference, c.scaledWidth, clip, out.data(), outStride), 1) << "one clip";
                std::fill(out.begin(), out.end(), 0);
                pixels::WidenScaleInBands(picture.Rows(), c.scaledWidth, c.scaledHeight, clip, out.data(), outStride,
                                          scratch);
                EXPECT_LE(WorstDifference(reference, c.scaledWidth, clip, out.data(), outStride), 1) << "bands";
            }
            // Split over three row workers, each band with its own scratch.
            std::vector<std::uint8_t> frame(std::size_t(c.scaledWidth) * 4 * std::size_t(c.scaledHeight));
            pixels::BgrWidenScale(3).Run(picture.Rows(),
                                         {frame.data(), c.scaledWidth * 4, c.scaledWidth, c.scaledHeight});
            EXPECT_LE(WorstDifference(reference, c.scaledWidth, whole, frame.data(), c.scaledWidth * 4), 1)
                << "row workers";
        }
}

// Shrunk to a small window (2160p, 1080p, odd sizes, one side growing while the rows shrink, just 3 rows for 1),
// and what the plain way keeps: halves and near halves of 2160p, 1440p and 1080p into the monitors' sizes, whole
// steps (even and odd), equal widths, growing.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WidenScaleSizes,
    ::testing::Values(ScaleCase{3840, 2160, 1280, 700, true}, ScaleCase{1920, 1080, 500, 281, true},
                      ScaleCase{1920, 1080, 700, 350, true}, ScaleCase{1921, 1081, 640, 360, true},
                      ScaleCase{641, 363, 300, 120, true}, ScaleCase{333, 257, 500, 85, true},
                      ScaleCase{101, 1001, 100, 333, true}, ScaleCase{5, 13, 2, 4, true}, ScaleCase{2, 7, 1, 2, true},
                      ScaleCase{3840, 2160, 1920, 1080, false}, ScaleCase{3840, 2160, 1280, 1024, false},
                      ScaleCase{2560, 1440, 1920, 1080, false}, ScaleCase{1920, 1080, 1280, 1024, false},
                      ScaleCase{1920, 1080, 1000, 400, false}, ScaleCase{400, 400, 100, 100, false},
                      ScaleCase{300, 200, 300, 50, false}, ScaleCase{1920, 1080, 640, 360, false},
                      ScaleCase{1280, 720, 1920, 1080, false}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        const ScaleCase& c = info.param;
        return std::to_string(c.width) + "x" + std::to_string(c.rows) + "To" + std::to_string(c.scaledWidth) + "x" +
               std::to_string(c.scaledHeight);
    });

}  // namespace
