// The streaming thread copies while the main thread paints, also while the media graph is deactivated:
// run under ThreadSanitizer (a build with -DBIVORA_SANITIZE=thread) this shows the locking clean.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include "MirrorMedia.h"
#include "platform/PictureView.h"
#include "playback/FilterGraph.h"
#include "video/CopyFrameToPicture.h"
#include "video/SampleGrabber.h"

namespace {

using namespace std::chrono_literals;

TEST(MirrorConcurrency, CopiesOnAnotherThreadWhileTheMainThreadPaints) {
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(160, 90);
    view.show();
    // Rows of 64 pixels at 3 bytes take 192 bytes, already a multiple of four, so the buffer below
    // holds 192 * 48 = 9216 bytes with no padding.
    const auto type = engine::Rgb24VideoType(64, 48, 192, 0);
    std::atomic<bool> done{false};
    std::thread streaming([&] {
        video::FrameCopier copier;
        std::vector<std::uint8_t> frame(192 * 48);
        for (int i = 0; i < 300; ++i) {
            std::fill(frame.begin(), frame.end(), std::uint8_t(i));
            // Held for the whole copy, so a paint never meets a half-written frame, and released
            // at the end of each round to let the main thread in.
            std::lock_guard hold(view.Picture().Lock());
            copier.Copy([&] { return std::optional(type); }, &view.Picture(), frame.data(), int(frame.size()));
        }
        done = true;
    });
    while (!done) {
        view.repaint();
        QApplication::processEvents();
    }
    streaming.join();
    QApplication::processEvents();
    view.repaint();
    std::lock_guard hold(view.Picture().Lock());
    // The last round fills the frame with 299 - 256 = 43 in every byte, so the first byte shows
    // that frame whatever the channel or row order.
    EXPECT_EQ(view.Picture().Current()->Bits()[0], std::uint8_t(299));
    EXPECT_GT(view.PaintsDrawn(), 0u);
}

TEST(MirrorConcurrency, DeactivatingWhileFramesFlowAndTheMainThreadPaints) {
    const std::string clip = mirror_test::SolidClip("long-blue", {0x20, 0x20, 0xE0}, 321, 241, 200);
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(320, 180);
    view.show();
    playback::TFilterGraph graph(nullptr);
    video::TSampleGrabber tap(nullptr);
    tap.SetName("SampleGrabber");
    tap.SetFilterGraph(&graph);
    std::atomic<int> frames{0};
    tap.SetOnBuffer([&](platform::TObject*, double, void* bytes, int length) {
        std::lock_guard hold(view.Picture().Lock());
        tap.CopyFrameToPicture(&view.Picture(), bytes, length);
        ++frames;
    });
    for (int round = 0; round < 2; ++round) {
        graph.SetActive(false);
        graph.SetActive(true);
        ASSERT_EQ(graph.RenderFile(clip), 0);
        graph.Play();
        // The count runs on over both rounds, so the target is relative: a second round starting
        // at 11 waits for 19.
        const int target = frames + 8;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (frames < target && std::chrono::steady_clock::now() < deadline) {
            view.repaint();
            QApplication::processEvents();
        }
        ASSERT_GE(frames, target);
        // The clip's 200 frames last 8 seconds at 25 a second, so after about 8 frames most are
        // still to come. The picture's lock is not held here, since a handler in progress may need
        // it to finish.
        graph.SetActive(false);  // frames still flowing
        // Read after SetActive has returned: a frame counted during the deactivation is allowed, a
        // later one is not.
        const int after = frames;
        for (int i = 0; i < 20; ++i) {
            view.repaint();
            QApplication::processEvents();
        }
        EXPECT_EQ(frames, after) << "no notification after deactivation";
    }
    std::lock_guard hold(view.Picture().Lock());
    EXPECT_NE(view.Picture().Current(), nullptr);
}

}  // namespace
