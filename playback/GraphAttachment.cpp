#include "playback/GraphAttachment.h"

#include "playback/FilterGraph.h"

namespace playback {

void TGraphAttachment::Attach(TFilterGraph& graph, IFilterProvider* provider, IControlListener* listener) {
    Release();
    m_graph = graph.Lifetime();
    m_provider = provider;
    m_listener = listener;
    if (m_provider) graph.AttachProvider(*m_provider);
    if (m_listener) graph.AttachListener(*m_listener);
}

void TGraphAttachment::Release() {
    if (TFilterGraph* graph = Graph()) {
        if (m_listener) graph->DetachListener(*m_listener);
        if (m_provider) graph->DetachProvider(*m_provider);
    }
    m_graph.reset();
    m_provider = nullptr;
    m_listener = nullptr;
}

TFilterGraph* TGraphAttachment::Graph() const {
    std::shared_ptr<TFilterGraph* const> graph = m_graph.lock();
    return graph ? *graph : nullptr;
}

} // namespace playback
