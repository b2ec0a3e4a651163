/*
 * Opens one file on a recorded graph, lets it play for a while, and sorts the answer or the
 * exception into one of four kinds. OpenAndRun reads the recorder's frame and event counts before
 * and after, so one recorder can serve many opens in a row. It takes the graph down again before
 * returning, also after a caught exception. Describe turns the outcome into a line for test
 * messages.
 */
#include "OpenOutcome.h"

#include <cstdio>
#include <exception>

#include "engine/results/EngineError.h"
#include "engine/events/EngineEvent.h"

namespace robustness_test {

namespace {

// The cast prints a negative code as its two's complement bits, so -1 reads FFFFFFFF. Eight digits
// and the terminator fit the buffer.
std::string Hex(engine::HResult code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

OpenOutcome::Kind KindOfAnswer(engine::HResult answer) {
    if (answer == engine::result::Ok) return OpenOutcome::Kind::Rendered;
    // 1 is "inactive", never an answer of a render on an active graph.
    if (answer > engine::result::NoEngineGraph) return OpenOutcome::Kind::Partial;
    // Negative answers end up here too: a failure returned rather than thrown counts as Other.
    return OpenOutcome::Kind::Other;
}

}  // namespace

std::string OpenOutcome::Describe() const {
    switch (kind) {
        case Kind::Rendered:
            return "rendered, " + std::to_string(framesPlayed) + " frames";
        case Kind::Partial:
            return "partial $" + Hex(code) + ", " + std::to_string(framesPlayed) + " frames";
        case Kind::EngineError:
            return "engine error $" + Hex(code);
        case Kind::Other:
            return "other: " + detail;
    }
    // Reached only if kind holds a value outside the enumeration; the switch has no default.
    return "?";
}

OpenOutcome OpenAndRun(playback_test::RecordedGraph& recorded, const std::string& path,
                       std::chrono::milliseconds running) {
    OpenOutcome outcome;
    playback::TFilterGraph& graph = recorded.graph;
    // The recorder may hold events and frames of earlier opens, so only what comes after these
    // marks is counted.
    const std::size_t eventsBefore = recorded.listener.events.size();
    const int framesBefore = recorded.tap.Frames();
    try {
        graph.SetActive(true);
        const engine::HResult answer = graph.RenderFile(path);
        outcome.kind = KindOfAnswer(answer);
        outcome.code = answer;
        if (outcome.kind == OpenOutcome::Kind::Other) outcome.detail = "render answered $" + Hex(answer);
        // Only an answered render is played; Other skips the run and goes straight to the counting
        // and teardown.
        if (outcome.kind == OpenOutcome::Kind::Rendered || outcome.kind == OpenOutcome::Kind::Partial) {
            graph.Play();
            playback_test::PumpFor(running);
        }
    } catch (const engine::EDirectShowException& error) {
        // A negative code is an engine failure. An engine exception carrying zero or a positive
        // code does not fit that pattern and becomes Other, which Describe reports by its text.
        outcome.kind = error.Code() < 0 ? OpenOutcome::Kind::EngineError : OpenOutcome::Kind::Other;
        outcome.code = error.Code();
        outcome.detail = error.what();
    } catch (const std::exception& error) {
        outcome.kind = OpenOutcome::Kind::Other;
        outcome.detail = std::string("exception: ") + error.what();
    }
    // Counted before the teardown, so nothing that ClearGraph or SetActive sets off enters the
    // figures. Frames shown before an exception still count.
    outcome.framesPlayed = recorded.tap.Frames() - framesBefore;
    for (std::size_t i = eventsBefore; i < recorded.listener.events.size(); ++i)
        if (recorded.listener.events[i].code == engine::event_code::ErrorAbort) ++outcome.errorEvents;
    // What the main window's close handler does, whatever the open came to.
    graph.ClearGraph();
    graph.SetActive(false);
    return outcome;
}

}  // namespace robustness_test
