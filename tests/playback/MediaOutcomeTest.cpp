// Generated files of every kind through the open steps: what each one leaves and shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "PlaybackMedia.h"
#include "RecordingParts.h"
#include "engine/results/EngineError.h"
#include "engine/results/ResultCodes.h"

namespace playback_test {
namespace {

// Rendered opens and asks whether to play, Partial is cleared again with a message, and Fails
// throws out of the open.
enum class Outcome { Rendered, Partial, Fails };

struct MediaCase {
    const char* file;
    Outcome outcome;
    engine::HResult partialCode = engine::result::Ok;  // Partial: which kind of stream kept the file out
};

// The cast to unsigned prints a negative code in its two's complement form, so -1 gives FFFFFFFF.
// Eight digits and the terminator fit well within the 16 characters.
std::string HexCode(engine::HResult code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

class MediaOutcome : public ::testing::TestWithParam<MediaCase> {};

// Each file first goes through the open and is checked against its outcome; the same graph is then
// reused for a good file, to show that no outcome leaves it unusable.
TEST_P(MediaOutcome, OpenLeavesTheGraphAsItsOutcomeSaysAndTheNextOpenWorks) {
    const MediaCase& media = GetParam();
    RecordedGraph recorded;
    const std::string path = MediaPath(media.file);
    switch (media.outcome) {
        case Outcome::Rendered:
            playback::OpenInFreshGraph(recorded.graph, path, JournalDialogs(recorded.journal, false));
            // The four wildcards are the adding and added entries of the two providers. The graph
            // starts inactive, so no deactivation entries come before them.
            EXPECT_THAT(recorded.journal,
                        ::testing::ElementsAre(::testing::_, ::testing::_, ::testing::_, ::testing::_,
                                               "listener activation-changed", "listener file-rendering",
                                               "listener file-rendered", "information Buffer inizializzato...",
                                               "confirmation Avviare la riproduzione?"));
            EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Stopped);
            break;
        case Outcome::Partial: {
            playback::OpenInFreshGraph(recorded.graph, path, JournalDialogs(recorded.journal, true));
            // Cleared (the stop is the clear's), then told which kind of stream kept the file from
            // being opened; nothing asks or plays.
            ASSERT_GE(recorded.journal.size(), 3u);
            // The size assertion above makes this step back by three valid; with fewer entries it
            // would point before the beginning.
            const std::vector<std::string> tail(recorded.journal.end() - 3, recorded.journal.end());
            EXPECT_THAT(tail, ::testing::ElementsAre("listener file-rendered", "listener stop",
                                                     "information " + engine::ResultText(media.partialCode)));
            std::vector<std::string> names;
            for (const engine::Filter& filter : recorded.graph.Graph()->Filters()) names.push_back(filter.Name());
            // Only the providers' own filters remain, so everything the partial render had added
            // is gone.
            EXPECT_THAT(names, ::testing::ElementsAre("dsVideoWindowex", "SampleGrabber"));
            break;
        }
        case Outcome::Fails:
            // This case expects the open to throw. Reaching the failure line means it returned
            // normally, and the test then goes on to the checks after the catch.
            try {
                playback::OpenInFreshGraph(recorded.graph, path, JournalDialogs(recorded.journal, true));
                ADD_FAILURE() << media.file << " opened without an error";
            } catch (const engine::EDirectShowException& error) {
                // Failure codes are negative, unlike the zero of a successful render.
                EXPECT_LT(error.Code(), 0);
                EXPECT_EQ(std::string(error.what()),
                          engine::ResultText(error.Code()) + " ($" + HexCode(error.Code()) + ").");
                // Checks the shape without using HexCode: some text, then a dollar sign and eight
                // uppercase hexadecimal digits in brackets, then a full stop. A code with an empty
                // text would fail here.
                EXPECT_TRUE(std::regex_match(error.what(), std::regex(".+ \\(\\$[0-9A-F]{8}\\)\\.")));
            }
            // Told of the render but not of its end; no box; still active, not cleared.
            EXPECT_EQ(recorded.journal.back(), "listener file-rendering");
            EXPECT_TRUE(recorded.graph.Active());
            break;
    }

    // Whatever came before, the next open starts from scratch and works.
    recorded.journal.clear();
    playback::OpenInFreshGraph(recorded.graph, MediaPath("h264-aac.mp4"), JournalDialogs(recorded.journal, true));
    // Every outcome leaves the graph active, so the first entry is always the listener hearing of
    // the deactivation.
    EXPECT_EQ(recorded.journal.front(), "listener activation-changed");
    // Answered yes, so the last step is the start of playback and not the question.
    EXPECT_EQ(recorded.journal.back(), "listener run");
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Running);
}

TEST_P(MediaOutcome, ClosingAfterTheOpenClearsAndDeactivates) {
    RecordedGraph recorded;
    // Files that fail are expected to throw here. The error is swallowed so that closing is also
    // tried on a graph whose render broke off.
    try {
        playback::OpenInFreshGraph(recorded.graph, MediaPath(GetParam().file), JournalDialogs(recorded.journal, true));
    } catch (const engine::EDirectShowException&) {}
    // What the main window's close handler does.
    recorded.graph.ClearGraph();
    // Clearing comes first, while there is still an engine graph to clear; on an inactive graph it
    // does nothing.
    recorded.graph.SetActive(false);
    EXPECT_FALSE(recorded.graph.Active());
}

// Each of the eleven files runs through both tests above. Only the Partial cases name a code; the
// others keep the default, which their branches do not read.
INSTANTIATE_TEST_SUITE_P(
    GeneratedFiles, MediaOutcome,
    ::testing::Values(MediaCase{"h264-aac.mp4", Outcome::Rendered}, MediaCase{"vp8-opus.webm", Outcome::Rendered},
                      MediaCase{"audio-only.ogg", Outcome::Rendered}, MediaCase{"does-not-exist.mp4", Outcome::Fails},
                      MediaCase{"empty.mp4", Outcome::Fails}, MediaCase{"text.mp4", Outcome::Fails},
                      MediaCase{"partial.mkv", Outcome::Partial, engine::result::AudioNotRendered},
                      MediaCase{"partial-video.mkv", Outcome::Partial, engine::result::VideoNotRendered},
                      MediaCase{"vp8-vorbis-srt.mkv", Outcome::Rendered},
                      MediaCase{"subtitles-only.mkv", Outcome::Fails}, MediaCase{"undecodable.mkv", Outcome::Fails}),
    [](const ::testing::TestParamInfo<MediaCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "h264-aac.mp4" becomes
        // "h264_aac_mp4". Names must stay unique, so two files may not differ in punctuation
        // alone.
        std::string name = info.param.file;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace playback_test
