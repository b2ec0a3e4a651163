// The mirror's own scaling: filtered both ways, upright, only the visible part, and each new frame repainted.
#include <gtest/gtest.h>

#include <QPixmap>
#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <random>

#include "platform/PictureScaler.h"
#include "platform/PictureView.h"

namespace {

// Every pixel its own colour: red is the column times redStep, green the row times greenStep; top-down
// unless bottomUp, where the rows lie in memory last first and the picture must come out the same.
std::unique_ptr<platform::Bitmap> Numbered(int width, int rows, int redStep = 1, int greenStep = 1,
                                           bool bottomUp = false) {
    const std::size_t stride = platform::Bitmap::RowLength(width, 24);
    std::vector<std::uint8_t> bytes(stride * std::size_t(rows), 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t row = std::size_t(bottomUp ? rows - 1 - y : y);
            bytes[row * stride + std::size_t(x) * 3 + 2] = std::uint8_t(x * redStep);
            bytes[row * stride + std::size_t(x) * 3 + 1] = std::uint8_t(y * greenStep);
        }
    return platform::Bitmap::CreateFrom(width, bottomUp ? rows : -rows, 24, 1, bytes.data(), bytes.size());
}

std::unique_ptr<platform::Bitmap> Plain(QRgb colour) {
    std::vector<std::uint8_t> bytes(platform::Bitmap::RowLength(2, 24) * 2, 0);
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t x = 0; x < 2; ++x) {
            std::uint8_t* pixel = bytes.data() + row * platform::Bitmap::RowLength(2, 24) + x * 3;
            pixel[0] = std::uint8_t(qBlue(colour));
            pixel[1] = std::uint8_t(qGreen(colour));
            pixel[2] = std::uint8_t(qRed(colour));
        }
    return platform::Bitmap::CreateFrom(2, -2, 24, 1, bytes.data(), bytes.size());
}

void ExpectNear(const QImage& image, int x, int y, int red, int green, const char* what, int blue = 0) {
    const QRgb pixel = image.pixel(x, y);
    EXPECT_NEAR(qRed(pixel), red, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(qGreen(pixel), green, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(qBlue(pixel), blue, 2) << what << " at " << x << "," << y;
}

// Enlarged, each pixel blends its neighbours in proportion: the corners keep the picture's corners, and in
// between the colour steps evenly, top row at the top whichever order the rows have in memory.
TEST(PictureScaler, AnEnlargedPictureIsBlendedBilinearlyAndUpright) {
    for (bool bottomUp : {false, true}) {
        const auto bitmap = Numbered(3, 2, 40, 60, bottomUp);
        platform::PictureScaler scaler;
        const QImage& image = scaler.Render(*bitmap, QRect(0, 0, 6, 4), QRect(0, 0, 6, 4));
        ASSERT_EQ(image.size(), QSize(6, 4));
        // 3 columns over 6: red 0..80 in five steps; 2 rows over 4: green 0..60 in three.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) ExpectNear(image, x, y, 16 * x, 20 * y, bottomUp ? "bottom-up" : "top-down");
    }
}

// Shrunk, each pixel is the mean of the pixels it covers, not one of them.
TEST(PictureScaler, AShrunkPictureAveragesTheBlockUnderEachPixel) {
    const auto bitmap = Numbered(4, 4, 40, 60);
    platform::PictureScaler scaler;
    const QImage& image = scaler.Render(*bitmap, QRect(0, 0, 2, 2), QRect(0, 0, 2, 2));
    ASSERT_EQ(image.size(), QSize(2, 2));
    // Columns 0-1 average red 20, 2-3 red 100; rows 0-1 green 30, 2-3 green 150.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) ExpectNear(image, x, y, 20 + 80 * x, 30 + 120 * y, "box");
}

// Scaled and partly outside the window: what shows is exactly that part of the whole scaled picture.
TEST(PictureScaler, AScaledPictureCutToTheWindowMatchesTheWholeOne) {
    struct Case {
        QSize picture;
        QRect target;  // in the 50x30 window
        bool bottomUp;
    };
    const Case cases[] = {{{64, 48}, {-30, -20, 160, 120}, true},  // enlarged
                          {{64, 48}, {-30, -20, 160, 120}, false},
                          {{300, 200}, {-13, -7, 100, 67}, false}};  // shrunk
    for (const Case& c : cases) {
        const QRect target = c.target;
        const auto bitmap = Numbered(c.picture.width(), c.picture.height(), 3, 5, c.bottomUp);
        platform::PictureScaler whole, cut;
        const QImage full =
            whole.Render(*bitmap, QRect(QPoint(0, 0), target.size()), QRect(QPoint(0, 0), target.size()));
        const QRect window(0, 0, 50, 30);
        const QImage& part = cut.Render(*bitmap, target, window);
        ASSERT_EQ(part.size(), (target & window).size());
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                ASSERT_EQ(part.pixel(x, y), full.pixel(x - target.left(), y - target.top()))
                    << c.picture.width() << " wide, at " << x << "," << y;
    }
}

TEST(PictureScaler, APictureLargerThanTheAreaIsCutToWhatShows) {
    const auto bitmap = Numbered(20, 10);
    platform::PictureScaler scaler;
    // Centred in a 10x5 area: the picture's middle shows, unscaled.
    const QImage& image = scaler.Render(*bitmap, QRect(-5, -2, 20, 10), QRect(0, 0, 10, 5));
    ASSERT_EQ(image.size(), QSize(10, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(image.pixel(x, y), qRgb(x + 5, y + 2, 0)) << x << "," << y;
}

TEST(PictureScaler, NothingVisibleGivesAnEmptyImage) {
    const auto bitmap = Numbered(4, 4);
    platform::PictureScaler scaler;
    EXPECT_TRUE(scaler.Render(*bitmap, QRect(20, 20, 4, 4), QRect(0, 0, 10, 10)).isNull());
}

TEST(PictureScaler, AViewShowsEachNewFrameOfTheSameSize) {
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(40, 30);
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}) {
        {
            std::lock_guard hold(view.Picture().Lock());
            view.Picture().Assign(Plain(colour));
        }
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // libyuv's bilinear weights sum to 127/128: a full channel comes out up to 2 levels lower.
        for (const QPoint corner : {QPoint(0, 0), QPoint(39, 29)})
            ExpectNear(image, corner.x(), corner.y(), qRed(colour), qGreen(colour), "new frame", qBlue(colour));
    }
}

// Widened in bands, each band reading only the rows it needs, the picture is the one the whole frame widened and
// then scaled in one go gives, within one level, growing and shrinking, on noise (every rounding shows).
TEST(PictureScaler, BandsGiveTheWholeFramesPicture) {
    struct Case {
        int width, rows, targetWidth, targetRows;
    };
    std::mt19937 noise(7);
    for (const Case& c : {Case{1920, 1080, 1280, 1024}, Case{1280, 720, 1920, 1080}, Case{641, 363, 300, 700}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.rows << " to " << c.targetWidth << "x" << c.targetRows);
        const std::size_t stride = platform::Bitmap::RowLength(c.width, 24);
        std::vector<std::uint8_t> bytes(stride * std::size_t(c.rows));
        for (auto& byte : bytes) byte = std::uint8_t(noise());
        const auto bitmap = platform::Bitmap::CreateFrom(c.width, -c.rows, 24, 1, bytes.data(), bytes.size());
        std::vector<std::uint8_t> wide(std::size_t(c.width) * 4 * std::size_t(c.rows));
        libyuv::RGB24ToARGB(bytes.data(), int(stride), wide.data(), c.width * 4, c.width, c.rows);
        QImage whole(c.targetWidth, c.targetRows, QImage::Format_RGB32);
        const bool shrinks = c.targetWidth < c.width || c.targetRows < c.rows;
        libyuv::ARGBScale(wide.data(), c.width * 4, c.width, c.rows, whole.bits(), int(whole.bytesPerLine()),
                          c.targetWidth, c.targetRows, shrinks ? libyuv::kFilterBox : libyuv::kFilterBilinear);
        platform::PictureScaler scaler;
        const QRect area(0, 0, c.targetWidth, c.targetRows);
        const QImage& banded = scaler.Render(*bitmap, area, area);
        ASSERT_EQ(banded.size(), whole.size());
        int worst = 0;
        for (int y = 0; y < c.targetRows; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(banded.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
            for (int x = 0; x < c.targetWidth; ++x)
                worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                  std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
