/*
 * Records what a media graph tells its providers and listener, as text entries in one shared
 * journal whose order the tests compare. A provider makes its filter at Adding, checks it at
 * Added, lets go of its links at Removing and drops it at Removed; a check that fails adds a
 * suffix to the entry, so an exact comparison catches it. Frames are counted apart from the
 * journal, through a signal on the tap's inner element.
 */
#include "GraphLookup.h"
#include "RecordingParts.h"

#include <gst/gst.h>

#include <thread>

#include "TestProviders.h"

namespace playback_test {

using playback::ControlNotification;
using playback::FilterNotification;

const char* NameOf(FilterNotification notification) {
    switch (notification) {
        case FilterNotification::Adding:
            return "adding";
        case FilterNotification::Added:
            return "added";
        case FilterNotification::Removing:
            return "removing";
        case FilterNotification::Removed:
            return "removed";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a new notification without a name.
    return "?";
}

const char* NameOf(ControlNotification notification) {
    switch (notification) {
        case ControlNotification::Run:
            return "run";
        case ControlNotification::Pause:
            return "pause";
        case ControlNotification::Stop:
            return "stop";
        case ControlNotification::FileRendering:
            return "file-rendering";
        case ControlNotification::FileRendered:
            return "file-rendered";
        case ControlNotification::ActivationChanged:
            return "activation-changed";
    }
    return "?";
}

namespace {
// The last argument is the provider given to g_signal_connect, so the handler must be disconnected
// before that provider dies.
void CountFrame(GstElement*, GstBuffer*, gpointer provider) {
    static_cast<RecordingProvider*>(provider)->OnFrame();
}
}  // namespace

RecordingProvider::RecordingProvider(std::string name, Kind kind, Journal& journal)
    : name_(std::move(name)), kind_(kind), journal_(journal) {}

// Only for a provider destroyed while still hooked. Removed clears both filter_ and handoff_, so
// after a normal tear-down nothing is left to do.
RecordingProvider::~RecordingProvider() {
    if (filter_ && handoff_) {
        GstElement* pass = gst_bin_get_by_name(GST_BIN(filter_->get()), "Tap Pass");
        g_signal_handler_disconnect(pass, handoff_);
        gst_object_unref(pass);
    }
}

// Runs on a streaming thread while a test reads the counters, hence the atomics. A frame that
// arrives while hooked_ is false counts in both totals.
void RecordingProvider::OnFrame() {
    ++frames_;
    if (!hooked_) ++framesUnhooked_;
}

void RecordingProvider::FilterNotify(FilterNotification notification, playback::TFilterGraph& graph) {
    std::string entry = name_ + " " + NameOf(notification);
    switch (notification) {
        case FilterNotification::Adding:
            // The engine graph must already exist when a provider is asked for its filter.
            if (!graph.Graph()) entry += " without-graph";
            filter_ = kind_ == Kind::Tap ? engine::MakeTestTapFilter() : engine::MakeTestRendererFilter();
            break;
        case FilterNotification::Added: {
            // The filter is in the engine graph under the provider's name by now.
            auto found = graph.Graph() ? FindFilter(*graph.Graph(), name_) : std::nullopt;
            if (!found || !(*found == *filter_)) entry += " not-in-graph";
            if (kind_ == Kind::Tap) {
                GstElement* pass = gst_bin_get_by_name(GST_BIN(filter_->get()), "Tap Pass");
                // The id is kept because disconnecting needs it. gst_bin_get_by_name returns a new
                // reference, so pass is released after use here and at each other lookup.
                handoff_ = g_signal_connect(pass, "handoff", G_CALLBACK(&CountFrame), this);
                gst_object_unref(pass);
                hooked_ = true;
            }
            break;
        }
        case FilterNotification::Removing:
            // Stop our own filter, then no streaming thread runs in it any more, and let go of its links.
            filter_->Stop();
            for (const engine::Pin& pin : filter_->Pins())
                if (pin.IsConnected()) pin.Disconnect();
            break;
        // By now the name must no longer be found in the graph. hooked_ goes false before the
        // disconnect, so a frame that slips in between shows up in framesUnhooked_. The filter is
        // reset last, as the lookup of its inner element needs it.
        case FilterNotification::Removed: {
            auto found = graph.Graph() ? FindFilter(*graph.Graph(), name_) : std::nullopt;
            if (found) entry += " still-in-graph";
            hooked_ = false;
            // Zero for the renderer, which connects no handler.
            if (handoff_) {
                GstElement* pass = gst_bin_get_by_name(GST_BIN(filter_->get()), "Tap Pass");
                g_signal_handler_disconnect(pass, handoff_);
                gst_object_unref(pass);
                handoff_ = 0;
            }
            filter_.reset();
            break;
        }
    }
    journal_.push_back(entry);
}

// The entry is written before onNotify runs, so a callback already finds it in the journal.
void RecordingListener::ControlNotify(ControlNotification notification, playback::TFilterGraph&) {
    journal_.push_back(name_ + " " + NameOf(notification));
    if (onNotify) onNotify(notification);
}

void RecordingListener::GraphEvent(const engine::EngineEvent& event, playback::TFilterGraph&) {
    events.push_back(event);
    if (onEvent) onEvent(event);
}

// The attach order shows in the journal: the entries of surface come before those of tap.
RecordedGraph::RecordedGraph() {
    graph.AttachProvider(surface);
    graph.AttachListener(listener);
    graph.AttachProvider(tap);
}

RecordedGraph::~RecordedGraph() {
    // Providers and listener go before the graph: take the graph down while they still live.
    graph.SetActive(false);
    graph.DetachProvider(tap);
    graph.DetachListener(listener);
    graph.DetachProvider(surface);
}

// The boxes keep a reference to the journal, so it must outlive them. answerYes is copied and
// answers every question the same way.
playback::OpenOutcomeDialogs JournalDialogs(Journal& journal, bool answerYes) {
    return {[&journal](const std::string& message) { journal.push_back("information " + message); },
            [&journal, answerYes](const std::string& question) {
                journal.push_back("confirmation " + question);
                return answerYes;
            },
            [&journal](const std::string& caption, const std::string& message) {
                journal.push_back("error-box " + caption + ": " + message);
            }};
}

// Waits up to 10 seconds for the state change to end. False without an engine graph, and also when
// the change fails or is still under way at the end of the wait.
bool Settled(const playback::TFilterGraph& graph) {
    return graph.Graph() &&
           gst_element_get_state(graph.Graph()->get(), nullptr, nullptr, 10 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
}

}  // namespace playback_test
