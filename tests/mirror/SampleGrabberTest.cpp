// The frame tap as a component: its start-up check, its filter in each engine graph, and OnBuffer into a picture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "GraphLookup.h"
#include "MirrorMedia.h"
#include "platform/Picture.h"
#include "playback/FilterGraph.h"
#include "video/SampleGrabber.h"

namespace {

using namespace std::chrono_literals;
using mirror_test::Rgb;

// A media graph with the tap attached, whose OnBuffer copies into a picture as the main window's handler does.
struct TapOnGraph {
    playback::TFilterGraph graph{nullptr};
    video::TSampleGrabber tap{nullptr};
    platform::TPicture picture;
    std::atomic<int> frames{0};
    std::mutex sizesMutex;
    std::set<std::pair<int, int>> sizes;

    TapOnGraph() {
        graph.SetName("FilterGraph");
        tap.SetName("SampleGrabber");
        tap.SetFilterGraph(&graph);
        tap.SetOnBuffer([this](platform::TObject* sender, double, void* bytes, int length) {
            // The handler runs while the graph plays; it gets the tap itself as sender, as the
            // component's events do.
            EXPECT_EQ(sender, &tap);
            std::lock_guard hold(picture.Lock());
            if (tap.CopyFrameToPicture(&picture, bytes, length)) {
                std::lock_guard sizesHold(sizesMutex);
                sizes.insert({picture.Current()->Width(), picture.Current()->Height()});
            }
            // Counted after the copy, so whoever sees the count reach n knows that n copies have
            // been tried. A failed copy counts too.
            ++frames;
        });
    }
    // The picture, the counter and the sizes are destroyed before the tap and the graph, so the
    // graph is stopped while the handler can still use them.
    ~TapOnGraph() { graph.SetActive(false); }

    // Returns false when 20 seconds pass first, so a stalled graph fails the test instead of
    // hanging it.
    bool WaitForFrames(int count) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (frames < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        return frames >= count;
    }
    Rgb PixelAt(int x, int y) {
        std::lock_guard hold(picture.Lock());
        const platform::Bitmap& bitmap = *picture.Current();
        // Rows are counted in memory order, so y 0 is the top row for the top-down pictures read
        // here. The bytes lie blue, green, red and are turned round for Rgb. A picture must be
        // present.
        const std::uint8_t* p = bitmap.Bits() + std::size_t(y) * bitmap.Stride() + std::size_t(x) * 3;
        return {p[2], p[1], p[0]};
    }
};

TEST(SampleGrabber, WithoutTheFilterConstructionFailsWithWhereItWasRaised) {
    engine::EngineSeams seams;
    // The seam makes the filter look absent, so the failure can be tested on a machine that has
    // it.
    seams.frameGrabberHidden = true;
    try {
        video::TSampleGrabber tap(nullptr, seams);
        FAIL() << "constructed without a filter";
    } catch (const platform::EComponentError& error) {
        EXPECT_STREQ(error.what(), "The SampleGrabber Filter is not available on this system.");
        // Only the end is compared, since the directory in front depends on how the build names
        // its sources.
        EXPECT_TRUE(std::string(error.Where().file_name()).ends_with("SampleGrabber.cpp"));
    }
}

TEST(SampleGrabber, StartsWithTheDefaultTypeAndHoldsNoFilterUntilActivation) {
    TapOnGraph setup;
    EXPECT_EQ(setup.tap.MediaType(), engine::MediaTypeRecord{});
    EXPECT_FALSE(setup.tap.Grabber());
    // Attaching the tap registers it with the graph at once; the filter itself comes with
    // activation.
    EXPECT_TRUE(setup.graph.HasProvider(setup.tap));
    EXPECT_FALSE(setup.tap.CopyFrameToPicture(&setup.picture, "x", 1)) << "no filter, no connection type";
}

TEST(SampleGrabber, EachActivationBringsANewConfiguredFilterUnderItsName) {
    TapOnGraph setup;
    setup.graph.SetActive(true);
    auto first = setup.tap.Grabber();
    ASSERT_TRUE(first);
    auto inGraph = FindFilter(*setup.graph.Graph(), "SampleGrabber");
    ASSERT_TRUE(inGraph);
    // The name could belong to another filter, so the one found in the graph is compared with the
    // tap's own.
    EXPECT_TRUE(*inGraph == first->AsFilter());
    EXPECT_EQ(first->AcceptedType(), setup.tap.MediaType());

    setup.graph.SetActive(false);
    EXPECT_FALSE(setup.tap.Grabber());
    setup.graph.SetActive(true);
    auto second = setup.tap.Grabber();
    ASSERT_TRUE(second);
    // A filter reused from the first activation would pass the checks above but fail this one.
    EXPECT_FALSE(second->AsFilter() == first->AsFilter());
}

TEST(SampleGrabber, PlayingCopiesEveryFrameIntoThePictureAndDeactivationKeepsTheLast) {
    const Rgb colour{0x30, 0xC0, 0x40};
    const std::string clip = mirror_test::SolidClip("green", colour);
    TapOnGraph setup;
    setup.graph.SetActive(true);
    ASSERT_EQ(setup.graph.RenderFile(clip), 0);
    EXPECT_EQ(setup.frames, 0) << "rendered and stopped: no frame yet";
    setup.graph.Play();
    // Ten is the clip's whole length, the default of SolidClip.
    ASSERT_TRUE(setup.WaitForFrames(10));
    {
        std::lock_guard hold(setup.picture.Lock());
        ASSERT_NE(setup.picture.Current(), nullptr);
        EXPECT_EQ(setup.picture.Current()->Width(), 321);
        // Negative because the tap's pictures are stored top-down.
        EXPECT_EQ(setup.picture.Current()->Height(), -241);
        // 321 pixels take 963 bytes, rounded up to a multiple of four; the odd width makes a
        // missing padding byte show.
        EXPECT_EQ(setup.picture.Current()->Stride(), 964u);
    }
    EXPECT_TRUE(mirror_test::Near(setup.PixelAt(0, 0), colour));
    // The last pixel starts at 240 * 964 + 320 * 3 = 232320, just before the final padding byte of
    // the 232324, so a frame copied short or with a wrong stride is likely to miss the colour
    // here.
    EXPECT_TRUE(mirror_test::Near(setup.PixelAt(320, 240), colour));

    // Deactivated before the lock is taken, because a handler still running may be waiting for it.
    setup.graph.SetActive(false);
    std::lock_guard hold(setup.picture.Lock());
    EXPECT_NE(setup.picture.Current(), nullptr) << "the mirror keeps the last frame";
}

TEST(SampleGrabber, AFrameSizeChangeMidStreamGivesPicturesOfTheNewSize) {
    TapOnGraph setup;
    setup.graph.SetActive(true);
    ASSERT_EQ(setup.graph.RenderFile(mirror_test::SizeChangeClip()), 0);
    setup.graph.Play();
    // Both halves of the clip, 10 frames of each size, must have reached the handler.
    ASSERT_TRUE(setup.WaitForFrames(20));
    std::lock_guard hold(setup.sizesMutex);
    EXPECT_TRUE(setup.sizes.count({160, -120}));
    EXPECT_TRUE(setup.sizes.count({240, -180}));
    std::lock_guard pictureHold(setup.picture.Lock());
    // The last frame belongs to the second half, so the picture ends at its width.
    EXPECT_EQ(setup.picture.Current()->Width(), 240);
}

TEST(SampleGrabber, AHandlerThatFailsCostsOnlyItsFrame) {
    // The same name and colour as in the playing test above, so within one process the clip is
    // made once.
    const std::string clip = mirror_test::SolidClip("green", {0x30, 0xC0, 0x40});
    playback::TFilterGraph graph(nullptr);
    video::TSampleGrabber tap(nullptr);
    tap.SetName("SampleGrabber");
    tap.SetFilterGraph(&graph);
    std::atomic<int> calls{0};
    tap.SetOnBuffer([&](platform::TObject*, double, void*, int) {
        // Counted before the throw, so failed calls are included.
        ++calls;
        throw std::runtime_error("handler failed");
    });
    graph.SetActive(true);
    ASSERT_EQ(graph.RenderFile(clip), 0);
    graph.Play();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (calls < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    // A throw that ended the stream or left a lock held would stop the count short of the clip's
    // 10 frames.
    EXPECT_EQ(calls, 10) << "every frame still reaches the handler; the notification lock was released";
    // The handler refers to the local counter, which is destroyed before the tap and the graph, so
    // playing stops first.
    graph.SetActive(false);
}

}  // namespace
