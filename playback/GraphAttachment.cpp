/*
 * Ties a provider, a listener or both to a media graph through the graph's weak lifetime token, so
 * that detaching is skipped once the graph is gone.
 */
#include "playback/GraphAttachment.h"

#include "playback/FilterGraph.h"

namespace playback {

void TGraphAttachment::Attach(TFilterGraph& graph, IFilterProvider* provider, IControlListener* listener) {
    Release();
    graph_ = graph.Lifetime();
    provider_ = provider;
    listener_ = listener;
    if (provider_) graph.AttachProvider(*provider_);
    if (listener_) graph.AttachListener(*listener_);
}

void TGraphAttachment::Release() {
    if (TFilterGraph* graph = Graph()) {
        if (listener_) graph->DetachListener(*listener_);
        if (provider_) graph->DetachProvider(*provider_);
    }
    // Emptied so that a second Release, such as the destructor's after the owner's own, does
    // nothing.
    graph_.reset();
    provider_ = nullptr;
    listener_ = nullptr;
}

TFilterGraph* TGraphAttachment::Graph() const {
    std::shared_ptr<TFilterGraph* const> graph = graph_.lock();
    return graph ? *graph : nullptr;
}

}  // namespace playback
