// The mirror's own scaling: nearest pixel, only the visible part, and a new frame in the same picture repainted.
#include <gtest/gtest.h>

#include <QPixmap>

#include "platform/PictureScaler.h"
#include "platform/PictureView.h"

namespace {

// Top-down, every pixel its own colour: red is the column, green the row.
std::unique_ptr<platform::Bitmap> Numbered(int width, int rows) {
    const std::size_t stride = platform::Bitmap::RowLength(width, 24);
    std::vector<std::uint8_t> bytes(stride * std::size_t(rows), 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            bytes[std::size_t(y) * stride + std::size_t(x) * 3 + 2] = std::uint8_t(x);
            bytes[std::size_t(y) * stride + std::size_t(x) * 3 + 1] = std::uint8_t(y);
        }
    return platform::Bitmap::CreateFrom(width, -rows, 24, 1, bytes.data(), bytes.size());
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

TEST(PictureScaler, EachOutputPixelTakesTheSourcePixelUnderItsCentre) {
    const auto bitmap = Numbered(3, 2);
    platform::PictureScaler scaler;
    const QImage& image = scaler.Render(*bitmap, QRect(0, 0, 6, 4), QRect(0, 0, 6, 4));
    ASSERT_EQ(image.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(image.pixel(x, y), qRgb(x / 2, y / 2, 0)) << x << "," << y;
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
        EXPECT_EQ(image.pixel(0, 0), colour);
        EXPECT_EQ(image.pixel(39, 29), colour);
    }
}

}  // namespace
