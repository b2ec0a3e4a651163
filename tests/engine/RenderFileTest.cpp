// Render-file on every kind of generated file: its result code, what it leaves, and a clean next render.
#include "GraphLookup.h"
#include "GraphProbes.h"
#include "TestMedia.h"

#include "engine/results/EngineError.h"
#include "engine/GstPtr.h"
#include "engine/decoding/UnwantedDecoders.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <regex>

using namespace engine;
using namespace engine_test;

namespace {

// Renders generated media files through an engine graph and checks the result code, the links left
// behind and whether a fresh graph still plays. The table test runs once per row, with the file
// name serving both as the printed value and as the test name. The single tests cover what the
// table does not: filter names and their links, a stalled source, reuse of one graph after
// clearing it, preroll without video, decoder ranks and audio settings. Wherever a graph is
// played, the render comes first and must have answered Ok.
struct RenderCase {
    const char* file;
    HResult expected;
    // Compared only when the render answers Ok, so a partial or failed row carries it unchecked.
    bool hasVideo;
    // decodebin drops a demuxer's error raised while it sets that demuxer up, and then waits for
    // ever: a truncated MP4 may end in the time-out instead of its format error.
    HResult alsoAccepted = result::Ok;
};

// GoogleTest prints a failing parameter through this; without it the report would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const RenderCase& c) {
    return out << c.file;
}

class RenderFileTable : public ::testing::TestWithParam<RenderCase> {};

bool Linked(const Filter& filter) {
    return filter.IsConnected();
}

}  // namespace

TEST_P(RenderFileTable, YieldsItsCodeAndTheNextGraphRendersAgain) {
    const RenderCase& c = GetParam();
    {
        // The enclosing block destroys this graph before the next one is made, so the second
        // render also follows a complete teardown, even after a failure or a time-out.
        auto provided = MakeProvidedGraph();
        const HResult answer = provided.graph->RenderFile(MediaPath(c.file), std::chrono::seconds(3));
        // A second code counts only if the row names one. Its default is Ok, so without the second
        // half a row expecting a failure would pass on Ok: no-such-file.mp4 answering Ok has to
        // reach the comparison and fail there.
        if (answer != c.alsoAccepted || answer == result::Ok) {
            EXPECT_EQ(static_cast<std::uint32_t>(answer), static_cast<std::uint32_t>(c.expected)) << ResultText(answer);
        }
        if (Failed(answer)) {
            // The whole message must match: 1 to 255 characters without a line break, then the
            // code as eight upper-case hex digits, as in " ($80070002).".
            const std::string message = EDirectShowException(answer).what();
            EXPECT_TRUE(std::regex_match(message, std::regex(R"(.{1,255} \(\$[0-9A-F]{8}\)\.)"))) << message;
        } else if (answer == result::Ok) {
            EXPECT_EQ(provided.graph->State(), GraphState::Stopped);
            EXPECT_EQ(Linked(provided.tap), c.hasVideo);
            EXPECT_EQ(Linked(provided.renderer), c.hasVideo);
            // A locked element does not follow its parent's state changes. An unlinked renderer
            // has to be locked, or the graph would wait for a first buffer that never reaches it;
            // a linked one must stay unlocked to play.
            EXPECT_EQ(gst_element_is_locked_state(provided.renderer.get()), !c.hasVideo);
            PumpFor(std::chrono::milliseconds(50));
            EXPECT_EQ(provided.counter->frames.load(), 0) << "a frame reached the tap while stopped";
        }
    }
    // Failed rows come through here too, so anything a broken file left behind in the process
    // would show up as a good file that no longer plays.
    auto next = MakeProvidedGraph();
    ASSERT_EQ(next.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    ASSERT_EQ(next.graph->Run(), result::Ok);
    EXPECT_TRUE(PumpUntil([&] { return next.counter->frames.load() > 0; })) << "the next file did not play";
}

// Only truncated.mp4 has two permitted codes. If it answers TimedOut, the code comparison is
// skipped but the message form is still checked, as that is a failure too.
INSTANTIATE_TEST_SUITE_P(
    Media, RenderFileTable,
    ::testing::Values(RenderCase{"h264-aac.mp4", result::Ok, true}, RenderCase{"vp8-opus.webm", result::Ok, true},
                      RenderCase{"vp9-vorbis.webm", result::Ok, true},
                      RenderCase{"theora-vorbis.ogg", result::Ok, true}, RenderCase{"mpeg4-mp3.avi", result::Ok, true},
                      RenderCase{"h265.mkv", result::Ok, true}, RenderCase{"audio-only.ogg", result::Ok, false},
                      RenderCase{"odd-321x241.webm", result::Ok, true}, RenderCase{"size-change.mkv", result::Ok, true},
                      RenderCase{"partial.mkv", result::AudioNotRendered, true},
                      RenderCase{"no-such-file.mp4", result::FileNotFound, false},
                      RenderCase{"empty.mp4", result::InvalidFileFormat, false},
                      RenderCase{"text.mp4", result::InvalidFileFormat, false},
                      RenderCase{"random.bin", result::InvalidFileFormat, false},
                      RenderCase{"truncated.mp4", result::InvalidFileFormat, false, result::TimedOut},
                      RenderCase{"corrupt.mp4", result::Ok, true},
                      RenderCase{"undecodable.mkv", result::UnsupportedStream, false},
                      RenderCase{"folder.mp4", result::IsDirectory, false},
                      RenderCase{"gbs-header.bin", result::UnsupportedStream, false},
                      RenderCase{"vorbis-huge-rate.webm", result::InvalidData, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "h264-aac.mp4" becomes
        // "h264_aac_mp4". Two files that differ only in punctuation would collide. The cast to
        // unsigned char matters because isalnum is undefined for negative values.
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(RenderFile, BuildsTheVideoBranchThroughTapIntoRenderer) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    // The branch is walked against the flow, from each sink pad to the owner of its peer, which
    // proves the order Video Format, SampleGrabber, renderer.
    auto tapInput = provided.tap.FindPin("sink")->ConnectedTo();
    ASSERT_TRUE(tapInput);
    EXPECT_EQ(tapInput->Owner()->Name(), "Video Format");
    auto rendererInput = provided.renderer.FindPin("sink")->ConnectedTo();
    ASSERT_TRUE(rendererInput);
    EXPECT_EQ(rendererInput->Owner()->Name(), "SampleGrabber");

    std::vector<std::string> names;
    for (const auto& filter : provided.graph->Filters()) names.push_back(filter.Name());
    // Stops the test before the fixed indexes below could read past the end. The providers must
    // hold the first two places; the engine's own filters are searched for by name, since their
    // order is left open.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "dsVideoWindowex");
    EXPECT_EQ(names[1], "SampleGrabber");
    for (const char* own : {"Source", "Decoder", "Video Converter", "Video Format", "Audio Converter", "Volume",
                            "Balance", "Audio Renderer"})
        EXPECT_NE(std::find(names.begin(), names.end(), own), names.end()) << own;
}

TEST(RenderFile, WithoutProvidersTheEngineAddsItsOwnVideoSink) {
    auto graph = EngineGraph::Create();
    ASSERT_EQ(graph->RenderFile(MediaPath("vp8-opus.webm")), result::Ok);
    EXPECT_TRUE(FindFilter(*graph, "Video Renderer"));
    EXPECT_EQ(graph->Run(), result::Ok);
    EXPECT_TRUE(WaitUntilSettled(*graph));
}

TEST(RenderFile, FifoWithoutWriterTimesOutWithinTheBound) {
    auto graph = EngineGraph::Create();
    // With no writer the FIFO delivers nothing, so the render can end only through its 300 ms
    // limit.
    EXPECT_EQ(graph->RenderFile(MediaPath("fifo.mp4"), std::chrono::milliseconds(300)), result::TimedOut);
    graph.reset();  // teardown must not hang on the stalled source either
    auto next = EngineGraph::Create();
    EXPECT_EQ(next->RenderFile(MediaPath("theora-vorbis.ogg")), result::Ok);
}

TEST(RenderFile, ClearedGraphAcceptsAnotherRender) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    ASSERT_EQ(provided.graph->Run(), result::Ok);
    ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames > 2; }));

    ASSERT_EQ(provided.graph->Stop(), result::Ok);
    // Every link has two ends, so the later filters may have lost all of theirs by their turn;
    // DisconnectAll must still answer Ok for them.
    for (const auto& filter : provided.graph->Filters()) EXPECT_EQ(provided.graph->DisconnectAll(filter), result::Ok);
    for (const auto& filter : provided.graph->Filters())
        if (!(filter == provided.tap) && !(filter == provided.renderer)) {
            EXPECT_EQ(provided.graph->RemoveFilter(filter), result::Ok);
        }
    const auto left = provided.graph->Filters();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_FALSE(provided.tap.IsConnected());
    EXPECT_FALSE(provided.renderer.IsConnected());

    // The counter runs on across both renders, so the second playback is measured from here: with
    // 10 frames before, it takes a 13th to pass.
    const int before = provided.counter->frames;
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("theora-vorbis.ogg")), result::Ok);
    EXPECT_TRUE(provided.tap.IsConnected());
    ASSERT_EQ(provided.graph->Run(), result::Ok);
    EXPECT_TRUE(PumpUntil([&] { return provided.counter->frames > before + 2; }));
}

TEST(RenderFile, AudioOnlyLeavesProvidersInTheGraphAndPlays) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("audio-only.ogg")), result::Ok);
    EXPECT_EQ(provided.graph->Filters().size() > 2, true);
    EXPECT_TRUE(FindFilter(*provided.graph, "dsVideoWindowex"));
    // A paused graph settles once each sink taking part holds a first buffer. The video renderer
    // gets none from this file, so settling shows that it is left out.
    ASSERT_EQ(provided.graph->Pause(), result::Ok);
    EXPECT_TRUE(WaitUntilSettled(*provided.graph)) << "an unlinked provider held the graph's preroll";
}

TEST(RenderFile, DecodersOfConsoleAndTrackerMusicAreRankedOut) {
    // The packages the README installs carry each of them; a name that matches nothing guards nothing.
    for (std::string_view name : UnwantedDecoderNames()) {
        // The find call returns a reference of its own, which the pointer releases. The name is
        // copied into a string because a string_view need not end in a null character.
        GstObjectPtr<GstElementFactory> factory(gst_element_factory_find(std::string(name).c_str()));
        ASSERT_TRUE(factory) << name;
        EXPECT_EQ(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory.get())), GST_RANK_NONE) << name;
    }
}

// The settings reach the volume and balance stages, clamped, whether set before the render or after it.
TEST(RenderFile, AudioSettingsReachTheVolumeAndBalanceStages) {
    auto graph = EngineGraph::Create();
    // Set ahead of the render, so the graph has to keep both values until the stages are there to
    // take them.
    graph->ApplyAudioSettings(0.25, -0.5);
    ASSERT_EQ(graph->RenderFile(MediaPath("audio-only.ogg")), result::Ok);
    auto volume = FindFilter(*graph, "Volume");
    auto balance = FindFilter(*graph, "Balance");
    ASSERT_TRUE(volume && balance);
    const auto applied = [&] {
        // The start values lie outside both valid ranges, so a property that was never read cannot
        // pass for a real one. The variable types must match the properties, double for volume and
        // float for panorama, because g_object_get writes through bare pointers.
        gdouble level = -1;
        gfloat panorama = -2;
        g_object_get(volume->get(), "volume", &level, nullptr);
        g_object_get(balance->get(), "panorama", &panorama, nullptr);
        return std::pair<double, double>(level, panorama);
    };
    EXPECT_EQ(applied(), std::pair(0.25, -0.5));
    // Both values exceed their upper limits and are cut to 10 and 1; the next call tests the lower
    // end, where -3 becomes -1.
    graph->ApplyAudioSettings(20.0, 3.0);
    EXPECT_EQ(applied(), std::pair(10.0, 1.0));
    graph->ApplyAudioSettings(0.0, -3.0);
    EXPECT_EQ(applied(), std::pair(0.0, -1.0));
}
