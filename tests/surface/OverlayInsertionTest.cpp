/*
 * Checks how an overlay stage is spliced into the link between the tap and the renderer of a
 * rendered graph. The graph tests build a RenderedGraph from a generated clip, call
 * InsertOverlayStage, then look at the pins on either side of the splice. ReportCatcher brings the
 * video format reported on the streaming thread over to the test thread. The same insertion is
 * also made to fail at chosen steps, after which the old link and the filter count must be back.
 * The aspect ratio arithmetic is tested apart, without a graph.
 */
#include "GraphLookup.h"
#include "SurfaceMedia.h"

#include "engine/graph/EngineGraph.h"
#include "engine/graph/OverlayStageInsertion.h"
#include "TestProviders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using engine::Filter;
using engine::InsertionFault;

// A rendered graph as the media graph leaves it: the providers' tap and renderer, the file's streams.
struct RenderedGraph {
    // Declared first so that it is destroyed last, after the tap and renderer handles.
    std::unique_ptr<engine::EngineGraph> graph = engine::EngineGraph::Create();
    Filter tap = engine::MakeTestTapFilter();
    Filter renderer = engine::MakeTestRendererFilter();

    // Both providers' filters go in before RenderFile, so the render can use them. The result is
    // stored for the test to check, because gtest's ASSERT macros cannot be used in a constructor.
    explicit RenderedGraph(const std::string& media) {
        graph->AddFilter(renderer, "dsVideoWindowex");
        graph->AddFilter(tap, "SampleGrabber");
        rendered = graph->RenderFile(surface_test::MediaPath(media));
    }
    // Needs a tap that has a pin named "src", since the lookup result is dereferenced directly.
    engine::Pin TapOutput() const { return *tap.FindPin("src"); }
    engine::Pin RendererInput() const { return *renderer.FindPin("sink"); }
    // Recognises a stage by its type, whatever name it was added under; the lookups with
    // FindFilter go by name instead.
    bool HasStage() const {
        for (const auto& filter : graph->Filters())
            if (engine::OverlayStage::Of(filter)) return true;
        return false;
    }
    engine::HResult rendered;
};

// What the stage reports, from the streaming thread.
struct ReportCatcher {
    std::mutex lock;
    std::condition_variable arrived;
    std::optional<engine::NativeVideo> video;

    // The callback keeps this catcher's address, so the catcher must outlive the link. The tests
    // call UnlinkReports while it is still in scope.
    engine::OverlayStage::VideoReport Report() {
        return [this](const engine::NativeVideo& reported) {
            // The streaming thread writes video while the test thread may be reading it, so both
            // sides take the lock. A later report replaces an earlier one.
            std::lock_guard hold(lock);
            video = reported;
            arrived.notify_all();
        };
    }
    // A bound only so that a broken build fails instead of hanging; no speed is asserted.
    std::optional<engine::NativeVideo> Wait() {
        std::unique_lock hold(lock);
        // The predicate is tested before sleeping, so a report that came before Wait was called is
        // not missed, and a spurious wake-up goes back to waiting. On timeout the optional is
        // still empty and the caller's ASSERT_TRUE fails.
        arrived.wait_for(hold, std::chrono::seconds(20), [this] { return video.has_value(); });
        return video;
    }
};

TEST(OverlayInsertion, PutsTheStageBetweenTheTapAndTheRendererAndReportsTheNativeVideo) {
    RenderedGraph rendered("wide.mp4");
    ASSERT_EQ(rendered.rendered, engine::result::Ok);
    // The starting point: the tap feeds the renderer directly. Without this check the later ones
    // could not show that the insertion replaced that link.
    ASSERT_EQ(rendered.TapOutput().ConnectedTo(), rendered.RendererInput());
    ReportCatcher reports;

    auto inserted = engine::InsertOverlayStage(*rendered.graph, rendered.renderer, reports.Report());
    ASSERT_EQ(inserted.code, engine::result::Ok);
    ASSERT_TRUE(inserted.stage);
    const Filter& stage = inserted.stage->AsFilter();
    EXPECT_EQ(stage.Name(), "Overlay Mixer");
    EXPECT_EQ(FindFilter(*rendered.graph, "Overlay Mixer"), stage);
    auto input = stage.FindPin("Input0");
    ASSERT_TRUE(input);
    // Both halves of the new path are checked: tap to stage here, stage to renderer on the next
    // line.
    EXPECT_EQ(rendered.TapOutput().ConnectedTo(), *input);
    EXPECT_EQ(inserted.stage->Output()->ConnectedTo(), rendered.RendererInput());
    EXPECT_TRUE(inserted.stage->ReportsLinked());
    EXPECT_EQ(inserted.stage->KeyColour(), engine::kDefaultKeyColour);

    // Frames flow through it once the graph runs, and the first one's format is reported.
    ASSERT_TRUE(engine::Succeeded(rendered.graph->Run()));
    const auto video = reports.Wait();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 180);
    EXPECT_EQ(video->aspectX, 16);
    EXPECT_EQ(video->aspectY, 9);
    // The callback points into reports, which is destroyed before the graph in rendered, and that
    // graph is still running. The link is therefore cut here first.
    inserted.stage->UnlinkReports();
    EXPECT_FALSE(inserted.stage->ReportsLinked());
}

TEST(OverlayInsertion, TheAspectRatioCountsThePixelShape) {
    RenderedGraph rendered("anamorphic.mkv");  // 360x240 frames of 4:3 pixels: shown 480x240
    ASSERT_EQ(rendered.rendered, engine::result::Ok);
    ReportCatcher reports;
    auto inserted = engine::InsertOverlayStage(*rendered.graph, rendered.renderer, reports.Report());
    ASSERT_EQ(inserted.code, engine::result::Ok);
    // The graph is paused and never run, so the report has to come from the frame that reaches the
    // stage during preroll.
    ASSERT_TRUE(engine::Succeeded(rendered.graph->Pause()));
    const auto video = reports.Wait();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width, 360);
    // 360 pixels of 4:3 shape show as 480, and 480:240 reduces to 2:1. The reported width stays at
    // the stored 360.
    EXPECT_EQ(video->aspectX, 2);
    EXPECT_EQ(video->aspectY, 1);
    inserted.stage->UnlinkReports();
}

// The parameter is the insertion step that is made to fail.
class FailedInsertion : public ::testing::TestWithParam<InsertionFault> {};

TEST_P(FailedInsertion, LeavesTheGraphAsTheRenderLeftIt) {
    RenderedGraph rendered("wide.mp4");
    ASSERT_EQ(rendered.rendered, engine::result::Ok);
    // Taken after the render, so it includes whatever filters the render added for this file.
    const auto before = rendered.graph->Filters().size();

    auto inserted = engine::InsertOverlayStage(*rendered.graph, rendered.renderer, nullptr, GetParam());
    EXPECT_TRUE(engine::Failed(inserted.code));
    EXPECT_FALSE(inserted.stage);
    EXPECT_EQ(rendered.TapOutput().ConnectedTo(), rendered.RendererInput()) << "the tap feeds the renderer again";
    EXPECT_FALSE(rendered.HasStage());
    // The stage must be gone by name as well as by type. The count alone would also match if the
    // stage stayed and some other filter was lost.
    EXPECT_FALSE(FindFilter(*rendered.graph, "Overlay Mixer"));
    EXPECT_EQ(rendered.graph->Filters().size(), before);
    // And the graph still plays through the old connection.
    EXPECT_TRUE(engine::Succeeded(rendered.graph->Pause()));
    EXPECT_TRUE(engine::Succeeded(rendered.graph->Stop()));
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailedInsertion,
                         ::testing::Values(InsertionFault::Make, InsertionFault::Add, InsertionFault::ConnectInput,
                                           InsertionFault::ConnectOutput, InsertionFault::LinkReports),
                         [](const ::testing::TestParamInfo<InsertionFault>& info) -> std::string {
                             // None is not among the values above; its case only completes the
                             // switch. The return after the switch gives the lambda a result for a
                             // value outside the enumerators.
                             switch (info.param) {
                                 case InsertionFault::None:
                                     return "None";
                                 case InsertionFault::Make:
                                     return "Make";
                                 case InsertionFault::Add:
                                     return "Add";
                                 case InsertionFault::ConnectInput:
                                     return "ConnectInput";
                                 case InsertionFault::ConnectOutput:
                                     return "ConnectOutput";
                                 case InsertionFault::LinkReports:
                                     return "LinkReports";
                             }
                             return "Unknown";
                         });

TEST(OverlayInsertion, AFileWithoutVideoFailsAtOnce) {
    RenderedGraph rendered("sound.ogg");
    // Any success code will do here, while the tests with video demand exactly Ok.
    ASSERT_TRUE(engine::Succeeded(rendered.rendered));
    ASSERT_FALSE(rendered.RendererInput().IsConnected());
    const auto before = rendered.graph->Filters().size();
    // The renderer is in the graph but nothing feeds it, so there is no link to splice into. The
    // call must report that and add nothing.
    auto inserted = engine::InsertOverlayStage(*rendered.graph, rendered.renderer, nullptr);
    EXPECT_EQ(inserted.code, engine::result::NotConnected);
    EXPECT_EQ(rendered.graph->Filters().size(), before);
    EXPECT_FALSE(rendered.HasStage());
}

TEST(NativeVideoOf, ReducesTheDisplayAspectRatio) {
    const auto square = engine::NativeVideoOf(1920, 1080, 1, 1);
    // 1920 and 1080 share the divisor 120, which leaves 16:9.
    EXPECT_EQ(std::pair(square.aspectX, square.aspectY), std::pair(16, 9));
    const auto dvd = engine::NativeVideoOf(720, 576, 64, 45);  // PAL widescreen
    // 720 x 64 = 46080 and 576 x 45 = 25920; dividing both by 2880 gives 16:9.
    EXPECT_EQ(std::pair(dvd.aspectX, dvd.aspectY), std::pair(16, 9));
    const auto unknownShape = engine::NativeVideoOf(640, 480, 0, 1);  // square pixels assumed
    EXPECT_EQ(std::pair(unknownShape.aspectX, unknownShape.aspectY), std::pair(4, 3));
    const auto empty = engine::NativeVideoOf(0, 480, 1, 1);
    // A zero width gives 0:0, not the 0:1 that plain reduction of 0:480 would give.
    EXPECT_EQ(std::pair(empty.aspectX, empty.aspectY), std::pair(0, 0));
}

}  // namespace
