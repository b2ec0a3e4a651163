// Test providers and listeners that write every notification they get into one shared journal.
#pragma once

#include "MainContextPump.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/graph/Filter.h"
#include "playback/ControlListener.h"
#include "playback/FilterGraph.h"
#include "playback/FilterProvider.h"
#include "playback/OpenSequence.h"

namespace playback_test {

using Journal = std::vector<std::string>;

const char* NameOf(playback::FilterNotification notification);
const char* NameOf(playback::ControlNotification notification);

// Puts a stand-in filter into every engine graph: the renderer (a sink) or the tap (a pass-through
// that counts frames while its callback is hooked, between Added and Removed).
class RecordingProvider : public playback::IFilterProvider {
public:
    enum class Kind { Renderer, Tap };
    RecordingProvider(std::string name, Kind kind, Journal& journal);
    ~RecordingProvider() override;

    std::string ProviderName() const override { return name_; }
    void FilterNotify(playback::FilterNotification notification, playback::TFilterGraph& graph) override;
    std::optional<engine::Filter> ProvidedFilter() const override { return filter_; }

    int Frames() const { return frames_.load(); }
    int FramesWhileUnhooked() const { return framesUnhooked_.load(); }
    // Called on the frame's thread; counts it.
    void OnFrame();

private:
    std::string name_;
    Kind kind_;
    Journal& journal_;
    std::optional<engine::Filter> filter_;
    unsigned long handoff_ = 0;
    std::atomic<bool> hooked_{false};
    std::atomic<int> frames_{0};
    std::atomic<int> framesUnhooked_{0};
};

class RecordingListener : public playback::IControlListener {
public:
    explicit RecordingListener(Journal& journal, std::string name = "listener")
        : journal_(journal), name_(std::move(name)) {}

    void ControlNotify(playback::ControlNotification notification, playback::TFilterGraph& graph) override;
    void GraphEvent(const engine::EngineEvent& event, playback::TFilterGraph& graph) override;

    std::vector<engine::EngineEvent> events;
    std::function<void(playback::ControlNotification)> onNotify;  // runs after the entry is written
    std::function<void(const engine::EngineEvent&)> onEvent;

private:
    Journal& journal_;
    std::string name_;
};

// A media graph with the renderer "dsVideoWindowex" (also the listener) and the tap "SampleGrabber",
// attached in that order, as the main window's layout attaches them.
struct RecordedGraph {
    Journal journal;
    playback::TFilterGraph graph{nullptr, playback::ProgramGraphHost()};
    RecordingProvider surface{"dsVideoWindowex", RecordingProvider::Kind::Renderer, journal};
    RecordingProvider tap{"SampleGrabber", RecordingProvider::Kind::Tap, journal};
    RecordingListener listener{journal};

    RecordedGraph();
    ~RecordedGraph();
};

// Stand-in boxes for the open command that write into the journal and answer the question as told.
playback::OpenOutcomeDialogs JournalDialogs(Journal& journal, bool answerYes);

// Runs the default main context (Qt's loop runs the same one) until done() or the guard runs out.
using test_support::PumpFor;
using test_support::PumpUntil;

// The engine graph's pipeline has reached the state it was sent to (never while stopped: the
// blocked streams keep the sinks from prerolling).
bool Settled(const playback::TFilterGraph& graph);

}  // namespace playback_test
