// Which of a file's streams are played and which are taken, and what the render answers, on files with
// subtitles, several audio or video tracks, an orientation, or an animated picture.
#include "GraphLookup.h"
#include "GraphProbes.h"
#include "TestMedia.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <filesystem>
#include <vector>

#include <unistd.h>

using namespace engine;
using namespace engine_test;

namespace {

struct ChoiceCase {
    const char* file;
    HResult expected;
    bool videoPlayed;
    int audioPlayed;      // audio branches built
    int taken;            // streams discarded by the engine
    const char* track;    // of the audio stream played, where it matters ("/002")
    bool takenDecoded;    // the taken stream is sound or picture: its decoder must sit idle
    const char* drawnBy;  // the element that draws the subtitle track into the picture, "" when none is drawn
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) {
    return out << c.file;
}

// The factory of the overlay that draws a subtitle stream into the picture on its way to the tap, or "".
std::string SubtitleDrawer(const EngineGraph& graph) {
    auto overlay = FindFilter(graph, "Subtitle Overlay");
    if (!overlay) return "";
    const auto text = overlay->FindPin("text_sink");
    const auto picture = overlay->FindPin("src");
    if (!text || !text->IsConnected() || !picture || !picture->IsConnected()) return "";
    return GST_OBJECT_NAME(gst_element_get_factory(overlay->get()));
}

int CountNamed(const EngineGraph& graph, std::string_view prefix) {
    int count = 0;
    for (const auto& filter : graph.Filters()) count += filter.Name().starts_with(prefix);
    return count;
}

// The track of the decoded stream that feeds the audio branch, as its stream id ends ("/002:...").
std::string PlayedTrack(const EngineGraph& graph) {
    auto converter = FindFilter(graph, "Audio Converter");
    if (!converter) return "";
    auto decoded = converter->FindPin("sink")->ConnectedTo();
    gchar* id = decoded ? gst_pad_get_stream_id(decoded->get()) : nullptr;
    const std::string streamId = id ? id : "";
    g_free(id);
    const auto slash = streamId.rfind('/');
    return slash == std::string::npos ? "" : streamId.substr(slash, 4);
}

// Buffers that reach the sinks of the taken streams from now on.
struct TakenFlow {
    std::atomic<int> buffers{0};
    std::vector<PadProbe> probes;
};

void WatchTaken(const EngineGraph& graph, TakenFlow& flow) {
    for (const auto& filter : graph.Filters()) {
        if (!filter.Name().starts_with("Unused Stream")) continue;
        flow.probes.push_back(PadProbe::Install(
            filter.FindPin("sink")->get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                static_cast<std::atomic<int>*>(data)->fetch_add(1);
                return GST_PAD_PROBE_OK;
            },
            &flow.buffers));
    }
}

class StreamChoice : public ::testing::TestWithParam<ChoiceCase> {};

}  // namespace

TEST_P(StreamChoice, PlaysOneVideoAndOneAudioAndTakesTheRest) {
    const ChoiceCase& c = GetParam();
    auto provided = MakeProvidedGraph();
    const HResult answer = provided.graph->RenderFile(MediaPath(c.file), std::chrono::seconds(5));
    ASSERT_EQ(static_cast<std::uint32_t>(answer), static_cast<std::uint32_t>(c.expected)) << ResultText(answer);
    if (Failed(answer)) return;
    EXPECT_EQ(provided.tap.IsConnected(), c.videoPlayed);
    EXPECT_EQ(provided.renderer.IsConnected(), c.videoPlayed);
    EXPECT_EQ(CountNamed(*provided.graph, "Audio Renderer"), c.audioPlayed);
    EXPECT_EQ(CountNamed(*provided.graph, "Unused Stream"), c.taken);
    if (*c.track) {
        EXPECT_EQ(PlayedTrack(*provided.graph), c.track);
    }
    EXPECT_EQ(SubtitleDrawer(*provided.graph), c.drawnBy);
    if (answer != result::Ok) return;

    // Played to the end: no stream taken, sparse or not, holds the played ones back.
    TakenFlow taken;
    WatchTaken(*provided.graph, taken);
    EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << "the file never reached its end";
    if (c.videoPlayed) {
        EXPECT_GE(provided.counter->frames.load(), 45);
    }
    // The frame decoded before the streams were chosen still arrives; decoding on would bring 50 to 90 more.
    if (c.takenDecoded) {
        EXPECT_LE(taken.buffers.load(), 2) << "a taken stream went on being decoded";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Media, StreamChoice,
    ::testing::Values(
        // GStreamer's muxers mark every track: Matroska's default flag is on, MP4's tracks are all enabled.
        ChoiceCase{"vp8-vorbis-srt.mkv", result::Ok, true, 1, 0, "", false, "textoverlay"},
        ChoiceCase{"h264-text.mp4", result::Ok, true, 0, 0, "", false, "textoverlay"},
        ChoiceCase{"subtitles-only.mkv", result::NoRenderer, false, 0, 0, "", false, ""},
        ChoiceCase{"two-audio.mkv", result::Ok, true, 1, 1, "/002", true, ""},
        ChoiceCase{"two-audio-second-default.mkv", result::Ok, true, 1, 1, "/003", true, ""},
        ChoiceCase{"two-audio-first-undecodable.mkv", result::Ok, true, 1, 0, "/003", false, ""},
        ChoiceCase{"two-video.mkv", result::Ok, true, 0, 1, "", true, ""},
        ChoiceCase{"partial.mkv", result::AudioNotRendered, true, 0, 0, "", false, ""},
        ChoiceCase{"partial-video.mkv", result::VideoNotRendered, false, 1, 0, "", false, ""},
        ChoiceCase{"undecodable.mkv", result::UnsupportedStream, false, 0, 0, "", false, ""},
        // Made by ffmpeg, with the dispositions set: in MP4 the first audio track's enabled flag is off.
        ChoiceCase{"two-audio-second-default.mp4", result::Ok, true, 1, 1, "/003", true, ""},
        ChoiceCase{"subtitle-srt-default.mkv", result::Ok, true, 0, 0, "", false, "textoverlay"},
        ChoiceCase{"subtitle-mov-text-default.mp4", result::Ok, true, 0, 0, "", false, "textoverlay"},
        ChoiceCase{"subtitle-ass-default.mkv", result::Ok, true, 0, 0, "", false, "assrender"},
        ChoiceCase{"subtitle-srt-unmarked.mkv", result::Ok, true, 0, 1, "", false, ""},
        ChoiceCase{"subtitle-srt-forced.mkv", result::Ok, true, 0, 0, "", false, "textoverlay"}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(StreamChoice, TheFirstVideoStreamIsTheOneThatReachesTheTap) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("two-video.mkv")), result::Ok);
    ASSERT_EQ(provided.graph->Pause(), result::Ok);
    ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames > 0; }));
    CapsPtr caps(gst_pad_get_current_caps(provided.tap.FindPin("sink")->get()));
    ASSERT_TRUE(caps);
    gint width = 0, height = 0;
    gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "width", &width);
    gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "height", &height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
}

TEST(StreamChoice, ATurnedClipReachesTapAndRendererUpright) {
    const struct {
        const char* file;
        int width, height;
        const char* feedsTheBranch;  // the turning step copies every frame, so only a turned clip has it
    } cases[] = {{"rotated-90.mp4", 120, 160, "Video Rotation"}, {"upright.mp4", 160, 120, "Decoder"}};
    for (const auto& c : cases) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(c.file)), result::Ok) << c.file;
        ASSERT_EQ(provided.graph->Run(), result::Ok);
        ASSERT_TRUE(PumpUntil([&] { return provided.counter->frames > 5; })) << c.file;
        for (const auto& element : {provided.tap, provided.renderer}) {
            CapsPtr caps(gst_pad_get_current_caps(element.FindPin("sink")->get()));
            ASSERT_TRUE(caps) << c.file;
            gint width = 0, height = 0;
            gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "width", &width);
            gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "height", &height);
            EXPECT_EQ(width, c.width) << c.file << " at " << element.Name();
            EXPECT_EQ(height, c.height) << c.file << " at " << element.Name();
        }
        auto queue = FindFilter(*provided.graph, "Video Decoded Queue");
        ASSERT_TRUE(queue) << c.file;
        auto feeder = queue->FindPin("sink")->ConnectedTo();
        ASSERT_TRUE(feeder) << c.file;
        EXPECT_EQ(feeder->Owner()->Name(), c.feedsTheBranch) << c.file;
    }
}

// The GIF demuxer of libav never finishes a file; the picture must come and the graph end.
TEST(StreamChoice, AnAnimatedGifShowsItsPictureAndEnds) {
    if (!std::filesystem::exists(MediaPath("animated.gif"))) GTEST_SKIP() << "no GIF maker (ImageMagick) installed";
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("animated.gif")), result::Ok);
    EXPECT_TRUE(provided.tap.IsConnected());
    EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << "the graph never reached the end of the file";
    EXPECT_GE(provided.counter->frames.load(), 1);
}

// GdkPixbuf makes a GIF's whole canvas at once from the size its header declares: a damaged header asked it for
// gigabytes. A GIF larger than the player shows (here 9000 x 9000, 324 MB) is refused before it decodes.
TEST(StreamChoice, AGifLargerThanThePlayerShowsIsRefused) {
    if (!std::filesystem::exists(MediaPath("animated.gif"))) GTEST_SKIP() << "no GIF maker (ImageMagick) installed";
    std::ifstream in(MediaPath("animated.gif"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 10u);
    for (int at : {6, 8}) {  // the logical screen's width and height, little-endian
        bytes[at] = char(9000 & 0xff);
        bytes[at + 1] = char(9000 >> 8);
    }
    const auto path = std::filesystem::temp_directory_path() / ("bivora-oversize-" + std::to_string(getpid()) + ".gif");
    std::ofstream(path, std::ios::binary) << bytes;
    auto provided = MakeProvidedGraph();
    provided.graph->SetEventsEnabled(true);
    // The picture is decoded at the end of the file, after the render: the play ends on the error.
    const HResult rendered = provided.graph->RenderFile(path.string());
    if (Succeeded(rendered)) {
        ASSERT_EQ(provided.graph->Run(), result::Ok);
        std::vector<EngineEvent> events;
        ASSERT_TRUE(PumpUntil([&] {
            auto taken = TakeAllEvents(*provided.graph);
            events.insert(events.end(), taken.begin(), taken.end());
            return std::any_of(events.begin(), events.end(), [](const EngineEvent& event) {
                return event.code == event_code::ErrorAbort || event.code == event_code::Complete;
            });
        })) << "the play never ended";
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const EngineEvent& event) {
            return event.code == event_code::ErrorAbort;
        })) << "the play ended without an error";
        EXPECT_EQ(provided.graph->Stop(), result::Ok);
    } else {
        EXPECT_EQ(rendered, result::InvalidData);
    }
    EXPECT_EQ(provided.counter->frames.load(), 0);
    provided.graph.reset();
    std::filesystem::remove(path);
}

// The deinterlacer copies every frame: it joins an interlaced stream only, at the render or when the stream turns
// interlaced, and gives one whole frame per frame (the field rate would double the tap's work).
TEST(StreamChoice, OnlyInterlacedPicturesPassTheDeinterlacer) {
    const struct {
        const char* file;
        bool joinedAtRender, joinedAtEnd;
        int frames;
    } cases[] = {{"interlaced-320x240.ts", true, true, 50},
                 {"progressive-320x240.ts", false, false, 50},
                 {"h264-aac.mp4", false, false, 50},
                 {"progressive-then-interlaced.ts", false, true, 100}};
    auto joined = [](const EngineGraph& graph) {
        auto deinterlacer = FindFilter(graph, "Video Deinterlacer");
        return deinterlacer && deinterlacer->FindPin("sink")->IsConnected() &&
               deinterlacer->FindPin("src")->IsConnected();
    };
    for (const auto& c : cases) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(c.file)), result::Ok) << c.file;
        EXPECT_EQ(joined(*provided.graph), c.joinedAtRender) << c.file;
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << c.file;
        EXPECT_EQ(joined(*provided.graph), c.joinedAtEnd) << c.file;
        EXPECT_GE(provided.counter->frames.load(), c.frames - 5) << c.file;
        EXPECT_LE(provided.counter->frames.load(), c.frames) << c.file;
        CapsPtr caps(gst_pad_get_current_caps(provided.tap.FindPin("sink")->get()));
        ASSERT_TRUE(caps) << c.file;
        const char* mode = gst_structure_get_string(gst_caps_get_structure(caps.get(), 0), "interlace-mode");
        EXPECT_TRUE(!mode || std::string_view(mode) == "progressive") << c.file << " reached the tap as " << mode;
    }
}

// yadif stamps the first frame of a run with the second's time and the last with the one before's: the sink drew
// those pairs at once, and a frame of each was never seen. Every frame reaches the tap with the time it had
// coming out of the decoder.
TEST(StreamChoice, DeinterlacedFramesKeepTheirOwnTimes) {
    struct Times {
        std::mutex lock;
        std::vector<GstClockTime> seen;
    } decoded, tapped;
    const auto record = [](GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto& into = *static_cast<Times*>(data);
        std::lock_guard hold(into.lock);
        into.seen.push_back(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
        return GST_PAD_PROBE_OK;
    };
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("interlaced-320x240.ts")), result::Ok);
    auto deinterlacer = FindFilter(*provided.graph, "Video Deinterlacer");
    ASSERT_TRUE(deinterlacer);
    GstPad* into = deinterlacer->FindPin("sink")->get();
    GstPad* tap = provided.tap.FindPin("sink")->get();
    const gulong in = gst_pad_add_probe(into, GST_PAD_PROBE_TYPE_BUFFER, record, &decoded, nullptr);
    const gulong out = gst_pad_add_probe(tap, GST_PAD_PROBE_TYPE_BUFFER, record, &tapped, nullptr);
    EXPECT_TRUE(PlayToTheEnd(*provided.graph));
    gst_pad_remove_probe(into, in);
    gst_pad_remove_probe(tap, out);
    std::scoped_lock hold(decoded.lock, tapped.lock);
    ASSERT_EQ(decoded.seen.size(), 50u);
    EXPECT_EQ(tapped.seen, decoded.seen);
}

// The overlay holds each picture until it knows the text for its time: a track whose first line comes late
// must not hold the paused picture or the playback back.
TEST(StreamChoice, ADrawnTrackWhoseTextComesLateHoldsNoPictureBack) {
    auto provided = MakeProvidedGraph();
    ASSERT_EQ(provided.graph->RenderFile(MediaPath("subtitle-srt-late.mkv")), result::Ok);
    ASSERT_EQ(SubtitleDrawer(*provided.graph), "textoverlay");
    ASSERT_EQ(provided.graph->Pause(), result::Ok);
    EXPECT_TRUE(PumpUntil([&] { return provided.counter->frames > 0; })) << "the paused picture never came";
    ASSERT_EQ(provided.graph->Stop(), result::Ok);
    EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << "the file never reached its end";
    EXPECT_GE(provided.counter->frames.load(), 70);
}
