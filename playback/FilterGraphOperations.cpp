// The clear, render-file, run, pause and stop operations of the media graph.
#include "playback/FilterGraph.h"

#include "engine/results/EngineError.h"
#include "playback/GraphTrace.h"

namespace playback {

void TFilterGraph::ClearGraph() {
    if (!active_ || !engineGraph_) return;
    // Going through Stop() means listeners hear a Stop step on every clear, and an engine failure
    // throws here, before any filter is disconnected or removed.
    Stop();
    // Every filter loses its connections, the providers' own included; those stay in the engine
    // graph unconnected, and the next loop takes out the rest.
    for (const engine::Filter& filter : engineGraph_->Filters())
        engine::ThrowIfFailed(engineGraph_->DisconnectAll(filter));
    for (const engine::Filter& filter : engineGraph_->Filters())
        if (!IsProviderFilter(filter)) engine::ThrowIfFailed(engineGraph_->RemoveFilter(filter));
    TraceGraphStep(host_, "cleared");
}

std::int32_t TFilterGraph::RenderFile(const std::string& utf8Path) {
    if (!active_ || !engineGraph_) return engine::result::NoEngineGraph;
    NotifyListeners(ControlNotification::FileRendering);
    // A listener may have deactivated the graph during the notification, so the pointer is tested
    // again before use.
    if (!engineGraph_) return engine::result::NoEngineGraph;
    // Only failure codes throw. A positive code carries on, so the audio settings and FileRendered
    // follow it too, and the caller gets the code.
    const engine::HResult answer = engine::ThrowIfFailed(engineGraph_->RenderFile(utf8Path, renderBound_));
    // Full volume, centred balance, normal rate; the system never changes them.
    engineGraph_->ApplyAudioSettings(1.0, 0.0, 1.0);
    NotifyListeners(ControlNotification::FileRendered);
    TraceGraphStep(host_, "rendered " + std::to_string(answer));
    return answer;
}

bool TFilterGraph::Play() {
    if (!active_) return false;
    NotifyListeners(ControlNotification::Run);
    if (!engineGraph_) return false;
    const engine::HResult answer = engine::ThrowIfFailed(engineGraph_->Run());
    TraceGraphStep(host_, "running");
    // Any success code counts as true here, whereas Pause() and Stop() return true for Ok alone.
    return engine::Succeeded(answer);
}

bool TFilterGraph::Pause() {
    if (!active_) return false;
    NotifyListeners(ControlNotification::Pause);
    if (!engineGraph_) return false;
    const engine::HResult answer = engine::ThrowIfFailed(engineGraph_->Pause());
    TraceGraphStep(host_, "paused");
    return answer == engine::result::Ok;
}

bool TFilterGraph::Stop() {
    if (!active_) return false;
    NotifyListeners(ControlNotification::Stop);
    if (!engineGraph_) return false;
    const engine::HResult answer = engine::ThrowIfFailed(engineGraph_->Stop());
    TraceGraphStep(host_, "stopped");
    return answer == engine::result::Ok;
}

}  // namespace playback
