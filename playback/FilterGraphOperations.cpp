// The clear, render-file, run, pause and stop operations of the media graph.
#include "playback/FilterGraph.h"

#include "engine/EngineError.h"
#include "playback/GraphTrace.h"
#include "playback/WideText.h"

namespace playback {

void TFilterGraph::ClearGraph() {
    if (!m_active || !m_engineGraph) return;
    Stop();
    for (const engine::Filter& filter : m_engineGraph->Filters())
        engine::ThrowIfFailed(m_engineGraph->DisconnectAll(filter));
    for (const engine::Filter& filter : m_engineGraph->Filters())
        if (!IsProviderFilter(filter)) engine::ThrowIfFailed(m_engineGraph->RemoveFilter(filter));
    TraceGraphStep("cleared");
}

std::int32_t TFilterGraph::RenderFile(const std::u16string& path) { return RenderFile(Utf8FromWide(path)); }

std::int32_t TFilterGraph::RenderFile(const std::string& utf8Path) {
    if (!m_active || !m_engineGraph) return engine::result::NoEngineGraph;
    NotifyListeners(ControlNotification::FileRendering);
    if (!m_engineGraph) return engine::result::NoEngineGraph;
    const engine::HResult answer = engine::ThrowIfFailed(m_engineGraph->RenderFile(utf8Path, m_renderBound));
    // Full volume, centred balance, normal rate; the system never changes them.
    m_engineGraph->ApplyAudioSettings(1.0, 0.0, 1.0);
    NotifyListeners(ControlNotification::FileRendered);
    TraceGraphStep("rendered " + std::to_string(answer));
    return answer;
}

bool TFilterGraph::Play() {
    if (!m_active) return false;
    NotifyListeners(ControlNotification::Run);
    if (!m_engineGraph) return false;
    const engine::HResult answer = engine::ThrowIfFailed(m_engineGraph->Run());
    TraceGraphStep("running");
    return engine::Succeeded(answer);
}

bool TFilterGraph::Pause() {
    if (!m_active) return false;
    NotifyListeners(ControlNotification::Pause);
    if (!m_engineGraph) return false;
    const engine::HResult answer = engine::ThrowIfFailed(m_engineGraph->Pause());
    TraceGraphStep("paused");
    return answer == engine::result::Ok;
}

bool TFilterGraph::Stop() {
    if (!m_active) return false;
    NotifyListeners(ControlNotification::Stop);
    if (!m_engineGraph) return false;
    const engine::HResult answer = engine::ThrowIfFailed(m_engineGraph->Stop());
    TraceGraphStep("stopped");
    return answer == engine::result::Ok;
}

} // namespace playback
