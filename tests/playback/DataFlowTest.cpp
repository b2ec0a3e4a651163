// What flows through the providers' filters while stopped, at the end of the stream, and after deactivation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "PlaybackMedia.h"
#include "RecordingParts.h"
#include "ProviderEvents.h"
#include "engine/events/EngineEvent.h"
#include "playback/OpenSequence.h"
#include "ModalBoxCloser.h"

namespace playback_test {
namespace {

using namespace std::chrono_literals;

// Counts every frame through a tap filter, independently of its provider's own callback.
class FrameWitness {
public:
    // The filter must be a bin with a child named "Tap Pass". The handler gets a bare pointer to
    // this object, so the witness has to stay at one address while it is connected.
    explicit FrameWitness(const engine::Filter& tap) : tap_(tap) {
        // GLib hands the handler to a streaming thread already running under its own futex lock, which
        // ThreadSanitizer does not see; this release, acquired by each count, tells it the witness was made first.
        Publications().fetch_add(1, std::memory_order_release);
        // The lookup returns a reference of its own, which is given back once the handler is
        // connected; the element stays alive through its bin.
        GstElement* pass = gst_bin_get_by_name(GST_BIN(tap_.get()), "Tap Pass");
        handler_ = g_signal_connect(pass, "handoff", G_CALLBACK(&FrameWitness::Count), this);
        gst_object_unref(pass);
    }
    // Disconnects by the stored handler id, so other handlers on the same element, such as those
    // of a second witness, stay connected.
    ~FrameWitness() {
        GstElement* pass = gst_bin_get_by_name(GST_BIN(tap_.get()), "Tap Pass");
        g_signal_handler_disconnect(pass, handler_);
        gst_object_unref(pass);
    }
    // Frames are counted on a streaming thread and read on the test's thread, so both sides take
    // the mutex.
    int Frames() const {
        std::lock_guard hold(mutex_);
        return frames_;
    }

private:
    // Static because GLib calls a plain C function; the witness comes back through the data
    // pointer given at connection.
    static void Count(GstElement*, GstBuffer*, gpointer data) {
        Publications().load(std::memory_order_acquire);
        auto* self = static_cast<FrameWitness*>(data);
        std::lock_guard hold(self->mutex_);
        ++self->frames_;
    }
    // One counter shared by all witnesses. Its value is never used, only the ordering between the
    // release in the constructor and the acquire in Count.
    static std::atomic<int>& Publications() {
        static std::atomic<int> count{0};
        return count;
    }
    // Kept so that the destructor can find the element again, even after the provider has moved on
    // to a new filter.
    engine::Filter tap_;
    gulong handler_ = 0;
    mutable std::mutex mutex_;
    int frames_ = 0;
};

TEST(DataFlow, NoFrameReachesTheTapWhileStopped) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 0);
    // An absence can only be observed by waiting: this gives a stray frame 300 ms to show up
    // before the count is read.
    PumpFor(300ms);
    EXPECT_EQ(recorded.tap.Frames(), 0) << "rendered and stopped";

    recorded.graph.Play();
    ASSERT_TRUE(PumpUntil([&] { return recorded.tap.Frames() >= 5; }));
    recorded.graph.Stop();
    PumpFor(100ms);  // a frame already past the block may still land
    // The baseline is read after the short settling time, so a frame that was in flight at the
    // stop counts on neither side of the comparison.
    const int afterStop = recorded.tap.Frames();
    PumpFor(300ms);
    EXPECT_EQ(recorded.tap.Frames(), afterStop) << "stopped after playing";
}

TEST(DataFlow, NothingReactsToTheEndOfTheStream) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("h264-aac.mp4")), 0);
    recorded.graph.Play();
    recorded.journal.clear();
    // Searches the whole list on each poll, since other engine events may come before or after the
    // completion.
    auto complete = [&] {
        for (const engine::EngineEvent& event : recorded.listener.events)
            if (event.code == engine::event_code::Complete) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(complete, 20s));
    // Leaves time for a reaction to the completion, such as an automatic stop, to reach the
    // journal before it is checked.
    PumpFor(200ms);
    // The listener got the event; no step of the media graph followed it.
    EXPECT_TRUE(recorded.journal.empty());
    EXPECT_TRUE(recorded.graph.Active());
    // Reaching the end does not change the state; the graph stays running until someone calls
    // Stop.
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Running);
    EXPECT_EQ(recorded.tap.Frames(), 50);
    // Stop then works as at any other time.
    EXPECT_TRUE(recorded.graph.Stop());
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Stopped);
}

TEST(DataFlow, NoFrameAndNoEngineEventAfterDeactivationReturns) {
    RecordedGraph recorded;
    recorded.graph.SetActive(true);
    ASSERT_EQ(recorded.graph.RenderFile(MediaPath("vp8-opus.webm")), 0);
    const engine::Filter tap = *recorded.tap.ProvidedFilter();
    // Connected before Play, so it counts from the first frame, and it holds the old filter, so it
    // can go on counting after the provider has dropped it.
    FrameWitness witness(tap);
    recorded.graph.Play();
    ASSERT_TRUE(PumpUntil([&] { return witness.Frames() >= 3; }));

    // An event queued just before the deactivation must not reach the listener afterwards.
    constexpr std::int32_t kLateEvent = 0x7E57;
    // Nothing pumps between this post and the deactivation, so the event is still waiting when the
    // graph goes down. The pump further on is what would deliver it if it had survived.
    engine::PostEngineEvent(tap.get(), {kLateEvent, 1, 2});
    recorded.graph.SetActive(false);
    // Read only after SetActive has returned; any frame that arrives later makes the second
    // reading differ.
    const int framesAtDeactivation = witness.Frames();
    PumpFor(300ms);
    EXPECT_EQ(witness.Frames(), framesAtDeactivation);
    EXPECT_EQ(recorded.tap.FramesWhileUnhooked(), 0);
    for (const engine::EngineEvent& event : recorded.listener.events) EXPECT_NE(event.code, kLateEvent);
}

TEST(DataFlow, EngineEventsReachEveryListenerWithTheirParameters) {
    RecordedGraph recorded;
    // Shares the journal but keeps its own event list, which is what the check below compares. It
    // is destroyed before the graph, so it is detached at the end.
    RecordingListener second(recorded.journal, "second");
    recorded.graph.AttachListener(second);
    recorded.graph.SetActive(true);
    engine::PostEngineEvent(recorded.tap.ProvidedFilter()->get(), {0x7E57, 11, 22});
    engine::PostEngineEvent(recorded.tap.ProvidedFilter()->get(), {0x7E58, 33, 44});
    // Code and both parameters must match together: 0x7E57 with 11 and 22 counts one, 0x7E58 with
    // 33 and 44 makes two, while 0x7E57 with 22 and 11 counts nothing. Engine events of other
    // codes are ignored.
    auto arrived = [](const RecordingListener& listener) {
        int found = 0;
        for (const engine::EngineEvent& event : listener.events)
            if ((event.code == 0x7E57 && event.param1 == 11 && event.param2 == 22) ||
                (event.code == 0x7E58 && event.param1 == 33 && event.param2 == 44))
                ++found;
        return found == 2;
    };
    EXPECT_TRUE(PumpUntil([&] { return arrived(recorded.listener) && arrived(second); }));
    recorded.graph.SetActive(false);
    recorded.graph.DetachListener(second);
}

TEST(DataFlow, AnErrorInAListenerGoesToTheExceptionBoxAndTheNextEventStillArrives) {
    RecordedGraph recorded;
    // Has to exist before the listener throws, because a modal box blocks in its own loop until
    // something closes it.
    ModalBoxCloser boxes;
    int thrown = 0;
    recorded.listener.onEvent = [&](const engine::EngineEvent& event) {
        // The code is tested first, so only 0x7E57 raises the counter: its first arrival finds 0,
        // leaves 1 and throws, and a second arrival would leave 2 without throwing.
        if (event.code == 0x7E57 && thrown++ == 0) throw std::runtime_error("listener failed");
    };
    recorded.graph.SetActive(true);
    engine::PostEngineEvent(recorded.tap.ProvidedFilter()->get(), {0x7E57, 0, 0});
    engine::PostEngineEvent(recorded.tap.ProvidedFilter()->get(), {0x7E58, 0, 0});
    EXPECT_TRUE(PumpUntil([&] {
        for (const engine::EngineEvent& event : recorded.listener.events)
            if (event.code == 0x7E58) return true;
        return false;
    }));
    // Exactly one means the failed event was not delivered to the listener again.
    EXPECT_EQ(thrown, 1);
    // The exception text has no full stop but the box shows one, and the exact list also proves
    // that only one box opened.
    EXPECT_THAT(boxes.Texts(), ::testing::ElementsAre("listener failed."));
}

TEST(DataFlow, OpeningAFileWhileOnePlaysTearsTheOldGraphDownBeforeTheNewRender) {
    RecordedGraph recorded;
    // Answering yes starts playback, so the second open finds a running graph to tear down.
    playback::OpenInFreshGraph(recorded.graph, MediaPath("h264-aac.mp4"), JournalDialogs(recorded.journal, true));
    ASSERT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Running);
    // Taken now because the second open gives the provider a new filter, after which the old one
    // could not be reached through it.
    const engine::Filter oldTap = *recorded.tap.ProvidedFilter();
    FrameWitness oldFrames(oldTap);
    ASSERT_TRUE(PumpUntil([&] { return oldFrames.Frames() >= 3; }));

    // When the new render begins, the old tap is out of every graph and passes nothing.
    std::optional<int> oldFramesAtRender;
    bool oldTapOrphaned = false;
    // The measurement is made inside the notification because the moment the new render begins
    // lies within the open call, where the test has no other way in.
    recorded.listener.onNotify = [&](playback::ControlNotification notification) {
        if (notification != playback::ControlNotification::FileRendering) return;
        oldFramesAtRender = oldFrames.Frames();
        oldTapOrphaned = GST_OBJECT_PARENT(oldTap.get()) == nullptr;
    };
    recorded.journal.clear();
    playback::OpenInFreshGraph(recorded.graph, MediaPath("vp8-opus.webm"), JournalDialogs(recorded.journal, false));
    // The old graph goes down completely, both providers removed, before the first "adding" of the
    // new one. There is no "listener stop" although a file was playing, since the teardown is a
    // deactivation.
    EXPECT_THAT(
        recorded.journal,
        ::testing::ElementsAre("listener activation-changed", "dsVideoWindowex removing", "dsVideoWindowex removed",
                               "SampleGrabber removing", "SampleGrabber removed", "dsVideoWindowex adding",
                               "dsVideoWindowex added", "SampleGrabber adding", "SampleGrabber added",
                               "listener activation-changed", "listener file-rendering", "listener file-rendered",
                               "information Buffer inizializzato...", "confirmation Avviare la riproduzione?"));
    // Guards the dereference further down: an assertion ends the test here if the render never
    // began.
    ASSERT_TRUE(oldFramesAtRender.has_value());
    EXPECT_TRUE(oldTapOrphaned);
    PumpFor(300ms);
    EXPECT_EQ(oldFrames.Frames(), *oldFramesAtRender);
    // Answered No: the new file waits, stopped, with no frame through the new tap.
    EXPECT_EQ(recorded.graph.Graph()->State(), engine::GraphState::Stopped);
    // A new witness is needed because the first one is still tied to the old filter.
    FrameWitness newFrames(*recorded.tap.ProvidedFilter());
    PumpFor(300ms);
    EXPECT_EQ(newFrames.Frames(), 0);
}

}  // namespace
}  // namespace playback_test
