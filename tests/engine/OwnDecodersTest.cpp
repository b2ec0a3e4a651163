// Our decoders over libavcodec, and over libdav1d for AV1: decodebin takes them for the common formats, so that
// gst-libav and the libavformat it links never load, nor libavcodec for AV1; what they deliver comes in
// presentation order, at the stream's depth, and a damaged stream costs pictures, not the playback.
#include "GraphProbes.h"
#include "TestMedia.h"
#include "../support/BuiltPlugins.h"

#include "engine/BinWalk.h"
#include "engine/PadProbe.h"

#include <gst/audio/gstaudiodecoder.h>
#include <gst/gst.h>
#include <gst/video/gstvideodecoder.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
using namespace engine_test;

namespace {

std::vector<ElementPtr> Decoders(const EngineGraph& graph, GType type) {
    std::vector<ElementPtr> found;
    for (auto& element : ElementsOf(gst_bin_iterate_recurse(GST_BIN(graph.get()))))
        if (G_TYPE_CHECK_INSTANCE_TYPE(element.get(), type)) found.push_back(std::move(element));
    return found;
}

// The factory of the graph's one decoder of the kind, "" when it has none.
std::string DecoderFactory(const EngineGraph& graph, GType type) {
    const auto decoders = Decoders(graph, type);
    if (decoders.size() != 1) return decoders.empty() ? "" : "several";
    return GST_OBJECT_NAME(gst_element_get_factory(decoders.front().get()));
}

}  // namespace

TEST(OwnDecoders, DecodebinTakesOursForTheCommonFormats) {
    const struct {
        const char* file;
        const char* video;
        const char* audio;
    } cases[] = {
        {"h264-aac.mp4", "bivoravideodec", "bivoraaudiodec"},
        {"h264-bframes.mp4", "bivoravideodec", ""},
        {"h265.mkv", "bivoravideodec", ""},
        {"mpeg2-mp2.ts", "bivoravideodec", "bivoraaudiodec"},
        {"av1-opus.mkv", "bivoraav1dec", "opusdec"},
        {"av1-opus.webm", "bivoraav1dec", "opusdec"},
        {"av1enc-opus.mkv", "bivoraav1dec", "opusdec"},
        {"av1enc.mp4", "bivoraav1dec", ""},
        {"mpeg4-mp3.avi", "avdec_mpeg4", "bivoraaudiodec"},
    };
    for (const auto& c : cases) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(c.file)), result::Ok) << c.file;
        EXPECT_EQ(DecoderFactory(*provided.graph, GST_TYPE_VIDEO_DECODER), c.video) << c.file;
        EXPECT_EQ(DecoderFactory(*provided.graph, GST_TYPE_AUDIO_DECODER), c.audio) << c.file;
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << c.file;
        EXPECT_GE(provided.counter->frames.load(), 45) << c.file;
    }
}

// libavcodec's channel layouts named in GStreamer's positions: mono, stereo and 5.1 with its LFE and rear pair.
TEST(OwnDecoders, AudioLeavesWithItsChannelPositions) {
    const struct {
        const char* file;
        int channels;
        guint64 mask;
    } cases[] = {{"mpeg2-mp2.ts", 1, 0}, {"h264-aac.mp4", 2, 0x3}, {"h264-aac51.mp4", 6, 0x3f}};
    for (const auto& c : cases) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(c.file)), result::Ok) << c.file;
        const auto decoders = Decoders(*provided.graph, GST_TYPE_AUDIO_DECODER);
        ASSERT_EQ(decoders.size(), 1u) << c.file;
        PadPtr output(gst_element_get_static_pad(decoders.front().get(), "src"));
        CapsPtr caps(gst_pad_get_current_caps(output.get()));
        ASSERT_TRUE(caps) << c.file;
        const GstStructure* format = gst_caps_get_structure(caps.get(), 0);
        int channels = 0;
        guint64 mask = 0;
        gst_structure_get_int(format, "channels", &channels);
        gst_structure_get(format, "channel-mask", GST_TYPE_BITMASK, &mask, nullptr);
        EXPECT_EQ(channels, c.channels) << c.file;
        EXPECT_EQ(mask, c.mask) << c.file;
    }
}

bool Mapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// Alone in its process: our plug-in and libavcodec come in with the first file that needs them, not before; VP9
// needs neither, AV1 only our plug-in over libdav1d.
TEST(OwnDecoders, LibavcodecLoadsOnlyForAFileThatNeedsIt) {
    if (test_support::kAddressSanitizer) GTEST_SKIP() << "this tree scans its plug-ins in its own process";
    EXPECT_FALSE(Mapped("libavcodec"));
    for (const char* factory : {"bivoravideodec", "bivoraav1dec"})
        ASSERT_TRUE(GstObjectPtr<GstElementFactory>(gst_element_factory_find(factory)))
            << factory << " is not in the registry";
    for (const char* file : {"vp9-vorbis.webm", "av1-opus.mkv"}) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(file)), result::Ok) << file;
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << file;
        for (const char* library : {"libgstbivoradecoders", "libavcodec", "libavformat", "libgstlibav"})
            EXPECT_FALSE(Mapped(library)) << file << " mapped " << library;
    }
    EXPECT_TRUE(Mapped("libgstbivoraav1"));
    EXPECT_TRUE(Mapped("libdav1d"));
    auto h264 = MakeProvidedGraph();
    ASSERT_EQ(h264.graph->RenderFile(MediaPath("h264-aac.mp4")), result::Ok);
    EXPECT_TRUE(Mapped("libgstbivoradecoders"));
    EXPECT_TRUE(Mapped("libavcodec"));
}

// Alone in its process (ctest runs each case on its own): what the files loaded stays mapped.
TEST(OwnDecoders, GstLibavStaysUnloadedForTheCommonFormats) {
    for (const char* file : {"h264-aac.mp4", "mpeg2-mp2.ts", "av1-opus.mkv"}) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(file)), result::Ok) << file;
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << file;
    }
    EXPECT_FALSE(Mapped("libgstlibav"));
    EXPECT_FALSE(Mapped("libavformat"));
    EXPECT_FALSE(Mapped("libavfilter"));
}

// libavcodec reorders B-frames' pictures; each must leave with its own time, so the times only grow.
TEST(OwnDecoders, PicturesLeaveInPresentationOrder) {
    struct Times {
        std::mutex lock;
        std::vector<GstClockTime> pts;
    };
    // libaom's AV1 codes hidden frames ahead and shows them later.
    for (const char* file : {"h264-bframes.mp4", "mpeg2-mp2.ts", "av1-opus.mkv"}) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(file)), result::Ok) << file;
        const auto decoders = Decoders(*provided.graph, GST_TYPE_VIDEO_DECODER);
        ASSERT_EQ(decoders.size(), 1u) << file;
        PadPtr output(gst_element_get_static_pad(decoders.front().get(), "src"));
        Times times;
        auto probe = PadProbe::Install(
            output.get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                auto* seen = static_cast<Times*>(data);
                std::lock_guard hold(seen->lock);
                seen->pts.push_back(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
                return GST_PAD_PROBE_OK;
            },
            &times);
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << file;
        std::lock_guard hold(times.lock);
        EXPECT_GE(times.pts.size(), 40u) << file;
        for (std::size_t i = 1; i < times.pts.size(); ++i) {
            ASSERT_TRUE(GST_CLOCK_TIME_IS_VALID(times.pts[i])) << file << " picture " << i;
            EXPECT_GT(times.pts[i], times.pts[i - 1]) << file << " picture " << i;
        }
    }
}

// 100 pictures, a key picture every 10, the second quarter noise (of the bytes in H.264, of the units' payloads in
// AV1): the pictures before it and from the next whole picture on reach the tap, and the file ends.
TEST(OwnDecoders, ADamagedStreamPlaysItsWholePartsToTheEnd) {
    for (const auto& [file, decoder] :
         {std::pair{"h264-damaged.h264", "bivoravideodec"}, std::pair{"av1-damaged.ivf", "bivoraav1dec"}}) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(file)), result::Ok) << file;
        EXPECT_EQ(DecoderFactory(*provided.graph, GST_TYPE_VIDEO_DECODER), decoder) << file;
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << file;
        EXPECT_GE(provided.counter->frames.load(), 50) << file;
    }
}

TEST(OwnDecoders, TenBitLeavesAsTenBit420) {
    for (const auto& [file, decoder] :
         {std::pair{"colour-10bit-709.mkv", "bivoravideodec"}, std::pair{"colour-10bit-709-av1.ivf", "bivoraav1dec"}}) {
        auto provided = MakeProvidedGraph();
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(file)), result::Ok) << file;
        EXPECT_EQ(DecoderFactory(*provided.graph, GST_TYPE_VIDEO_DECODER), decoder) << file;
        const auto decoders = Decoders(*provided.graph, GST_TYPE_VIDEO_DECODER);
        ASSERT_EQ(decoders.size(), 1u) << file;
        PadPtr output(gst_element_get_static_pad(decoders.front().get(), "src"));
        CapsPtr caps(gst_pad_get_current_caps(output.get()));
        ASSERT_TRUE(caps) << file;
        EXPECT_STREQ(gst_structure_get_string(gst_caps_get_structure(caps.get(), 0), "format"), "I420_10LE") << file;
        EXPECT_TRUE(PlayToTheEnd(*provided.graph)) << file;
        EXPECT_GE(provided.counter->frames.load(), 9) << file;
    }
}
