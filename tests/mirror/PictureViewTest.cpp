// The picture control's paint: stretched over the whole area, bottom-up pictures upright, a locked picture skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <thread>

#include "platform/PictureView.h"

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kPureBlue = qRgb(0, 0, 255);

// 4x2 pixels: the top row red, the bottom row blue, stored in the order the height's sign says.
std::unique_ptr<platform::Bitmap> TwoRowBitmap(bool topDown) {
    std::vector<std::uint8_t> bytes(platform::Bitmap::RowLength(4, 24) * 2, 0);
    const std::size_t stride = platform::Bitmap::RowLength(4, 24);
    // Bottom-up storage puts the picture's last row first in memory, so there the top row starts
    // one stride in.
    std::uint8_t* top = bytes.data() + (topDown ? 0 : stride);
    std::uint8_t* bottom = bytes.data() + (topDown ? stride : 0);
    for (int x = 0; x < 4; ++x) {
        top[x * 3 + 2] = 255;     // red, in blue-green-red order
        bottom[x * 3 + 0] = 255;  // blue
    }
    // A negative height marks the rows as top-down, a positive one as bottom-up.
    return platform::Bitmap::CreateFrom(4, topDown ? -2 : 2, 24, 1, bytes.data(), bytes.size());
}

QImage Painted(platform::PictureView& view) {
    // grab() paints the widget at once, without a window or the event loop. RGB32 has opaque
    // alpha, so pixels compare directly with qRgb values.
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PictureViewRows : public ::testing::TestWithParam<bool> {};

TEST_P(PictureViewRows, StretchedOverTheWholeAreaAndUpright) {
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(200, 90);  // wider than the picture's 2:1, so a letterbox would show
    {
        // The block gives the lock back before the paint, which skips a picture it finds locked.
        std::lock_guard hold(view.Picture().Lock());
        view.Picture().Assign(TwoRowBitmap(GetParam()));
    }
    const QImage image = Painted(view);
    ASSERT_EQ(image.size(), QSize(200, 90));
    // Red on top, blue below, blended in between; the filter's rounding may take 2 levels off a full channel.
    const auto near = [](QRgb pixel, QRgb colour) {
        return std::abs(qRed(pixel) - qRed(colour)) <= 2 && qGreen(pixel) == 0 &&
               std::abs(qBlue(pixel) - qBlue(colour)) <= 2;
    };
    for (int x : {0, 100, 199}) {
        EXPECT_TRUE(near(image.pixel(x, 0), kRed)) << "x " << x;
        // Blended evenly from row 0 to row 89, row 20 is 20/89 of the way to blue: about 198 red
        // and 57 blue. Row 69 is its mirror image. The limits of 160 and 96 leave room for
        // rounding but fail if the rows are swapped or a bar is left at the top.
        EXPECT_GT(qRed(image.pixel(x, 20)), 160) << "x " << x;
        EXPECT_LT(qBlue(image.pixel(x, 20)), 96) << "x " << x;
        EXPECT_GT(qBlue(image.pixel(x, 69)), 160) << "x " << x;
        EXPECT_LT(qRed(image.pixel(x, 69)), 96) << "x " << x;
        EXPECT_TRUE(near(image.pixel(x, 89), kPureBlue)) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(TopDownAndBottomUp, PictureViewRows, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TopDown" : "BottomUp"; });

TEST(PictureView, WithNoPictureItPaintsNothingAndTheBlackFormShows) {
    QWidget form;
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::black);
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    form.resize(120, 80);
    // Allocated with new because the form, as its parent, deletes it.
    auto* view = new platform::PictureView;
    view->setParent(&form);
    view->SetPictureLayout({true, false, false});
    view->setGeometry(0, 0, 120, 80);
    // Grabbing the form draws its children too, so whatever the view painted would cover the
    // black.
    const QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 120; x += 7) ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 0));
    // Needed beside the pixel check, which a painted black picture would also pass.
    EXPECT_EQ(view->PaintsDrawn(), 0u);
}

TEST(PictureView, RequestsMadeBeforeTheRepaintMergeIntoOne) {
    platform::PictureView view;
    view.resize(40, 30);
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) view.Repaint().Request();
    });
    // No events are processed before or after the join, so the requests of both threads, 200 in
    // all, are made before the main thread can carry out the first.
    other.join();
    for (int i = 0; i < 100; ++i) view.Repaint().Request();
    EXPECT_EQ(view.Repaint().Queued(), 1u);
    QApplication::processEvents();
    view.Repaint().Request();
    // Queued() is a running total, not the number pending: it goes from 1 to 2 because the
    // processed events completed the first repaint and the new request had to queue another.
    EXPECT_EQ(view.Repaint().Queued(), 2u);
    QApplication::processEvents();
}

TEST(PictureView, APictureLockedByAnotherThreadIsSkippedAndDrawnLater) {
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(40, 30);
    {
        std::lock_guard hold(view.Picture().Lock());
        view.Picture().Assign(TwoRowBitmap(true));
    }
    std::mutex step;
    std::condition_variable changed;
    bool locked = false, release = false;
    std::thread holder([&] {
        // Taken before locked is set, and kept while the wait below gives up step, so the picture
        // stays locked until release is set.
        std::lock_guard hold(view.Picture().Lock());
        std::unique_lock wait(step);
        locked = true;
        changed.notify_all();
        changed.wait(wait, [&] { return release; });
    });
    {
        std::unique_lock wait(step);
        // Waiting on the flag works even if the notification came first, and makes sure the
        // picture is locked before the paint.
        changed.wait(wait, [&] { return locked; });
    }
    // The holder lets go only after release is set further down, so a paint that waited for the
    // lock instead of skipping would hang here.
    const QImage skipped = Painted(view);
    EXPECT_EQ(view.PaintsSkipped(), 1u);
    EXPECT_EQ(view.PaintsDrawn(), 0u);
    {
        std::lock_guard wait(step);
        release = true;
    }
    changed.notify_all();
    // Once the holder has ended its lock is free, so the next paint cannot be skipped because of
    // it.
    holder.join();
    // The skipped paint asked for another one.
    EXPECT_GE(view.Repaint().Queued(), 1u);
    const QImage drawn = Painted(view);
    EXPECT_EQ(view.PaintsDrawn(), 1u);
    EXPECT_EQ(drawn.pixel(0, 0), kRed);
}

}  // namespace
