// Grey pictures deeper than 8 bits (H.265 without colour), which GStreamer has no format for: libav's decoder
// crashed the process on them, at the first picture or at the drain that followed. The graph plays what it can
// and goes down cleanly instead; a decoder that delivers them (aom's, for AV1) still plays them.
#include "GraphProbes.h"
#include "StreamingThreadWatch.h"
#include "TestMedia.h"

#include "engine/decoding/DeepGreyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace engine;
using namespace engine_test;
using namespace std::chrono_literals;

namespace {

bool Ended(const std::vector<EngineEvent>& events) {
    return std::any_of(events.begin(), events.end(), [](const EngineEvent& event) {
        return event.code == event_code::Complete || event.code == event_code::ErrorAbort;
    });
}

// Counts GStreamer's critical warnings while it exists: the decoder setting a pool up from a format it has no
// name for shows as those (and under AddressSanitizer as a crash in gst_video_info_to_caps).
class CriticalCount {
public:
    CriticalCount() {
        for (const char* domain : kDomains)
            handlers_.push_back(
                g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL), &Count, &count_));
    }
    ~CriticalCount() {
        for (std::size_t i = 0; i < handlers_.size(); ++i) g_log_remove_handler(kDomains[i], handlers_[i]);
    }
    CriticalCount(const CriticalCount&) = delete;
    CriticalCount& operator=(const CriticalCount&) = delete;
    int Seen() const { return count_.load(); }

private:
    static constexpr const char* kDomains[] = {"GStreamer", "GStreamer-Video"};
    static void Count(const gchar*, GLogLevelFlags, const gchar* message, gpointer count) {
        std::fprintf(stderr, "critical: %s\n", message);
        ++*static_cast<std::atomic<int>*>(count);
    }
    std::atomic<int> count_{0};
    std::vector<guint> handlers_;
};

}  // namespace

TEST(DeepGrey, CapsOfGreyDeeperThanEightBitsAreTold) {
    struct Case {
        const char* caps;
        bool deepGrey;
    };
    const Case cases[] = {
        {"video/x-h265, chroma-format=(string)4:0:0, bit-depth-luma=(uint)10", true},
        {"video/x-h265, chroma-format=(string)4:0:0, bit-depth-luma=(uint)12", true},
        {"video/x-h265, chroma-format=(string)4:0:0, bit-depth-luma=(uint)8", false},
        {"video/x-h265, chroma-format=(string)4:2:0, bit-depth-luma=(uint)10", false},
        {"video/x-h265, chroma-format=(string)4:0:0", false},
        {"video/x-h265", false},
    };
    for (const auto& c : cases) {
        CapsPtr caps(gst_caps_from_string(c.caps));
        EXPECT_EQ(CarriesDeepGrey(caps.get()), c.deepGrey) << c.caps;
    }
    EXPECT_FALSE(CarriesDeepGrey(nullptr));
}

// The whole transport on each clip to its end, then a stop (a flushing seek that replays the stream into a decoder
// that holds frames) and the teardown.
TEST(DeepGrey, GreyPlaysWhereADecoderDeliversItAndOtherwiseEndsCleanly) {
    struct Case {
        const char* file;
        HResult rendered;
        HResult ending;  // the error the play ends with, or Ok for an end without one
    };
    const Case cases[] = {{"grey-10bit.mkv", result::UnsupportedStream, result::Ok},
                          {"grey-10bit-late.hevc", result::Ok, result::InvalidData},
                          {"grey-10bit-av1.mkv", result::Ok, result::Ok}};
    test_support::StreamingThreadWatch watch;
    const CriticalCount criticals;
    for (const auto& c : cases) {
        auto provided = MakeProvidedGraph();
        provided.graph->SetEventsEnabled(true);
        ASSERT_EQ(provided.graph->RenderFile(MediaPath(c.file)), c.rendered) << c.file;
        if (Succeeded(c.rendered)) {
            ASSERT_EQ(provided.graph->Run(), result::Ok) << c.file;
            std::vector<EngineEvent> events;
            ASSERT_TRUE(PumpUntil([&] {
                auto taken = TakeAllEvents(*provided.graph);
                events.insert(events.end(), taken.begin(), taken.end());
                return Ended(events);
            })) << c.file
                << ": the play never ended";
            EXPECT_GT(provided.counter->frames.load(), 0) << c.file << ": no picture showed";
            const auto error = std::find_if(events.begin(), events.end(), [](const EngineEvent& event) {
                return event.code == event_code::ErrorAbort;
            });
            const HResult ending = error == events.end() ? result::Ok : static_cast<HResult>(error->param1);
            EXPECT_EQ(ending, c.ending) << c.file;
            EXPECT_EQ(provided.graph->Stop(), result::Ok) << c.file;
            PumpFor(100ms);
        }
        provided.graph.reset();
        EXPECT_TRUE(watch.ThreadsInside().empty()) << c.file;
    }
    EXPECT_EQ(criticals.Seen(), 0);
}
