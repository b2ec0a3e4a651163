// Activation, deactivation and the attached providers and listeners of the media graph.
#include "playback/FilterGraph.h"

#include <algorithm>

#include "playback/GraphTrace.h"

namespace playback {

TFilterGraph::TFilterGraph(platform::TComponent* owner, GraphHost host) : TComponent(owner), host_(std::move(host)) {}

TFilterGraph::~TFilterGraph() {
    if (!active_) return;
    try {
        Deactivate();
    } catch (...) {
        // Too late to tell anyone; the engine graph goes with us either way.
    }
}

bool TFilterGraph::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder&) {
    return settings_.Apply(property);
}

void TFilterGraph::Loaded() {
    if (settings_.active || settings_.autoCreate) SetActive(true);
}

void TFilterGraph::SetActive(bool active) {
    if (active == active_) return;
    if (active)
        Activate();
    else
        Deactivate();
}

void TFilterGraph::Activate() {
    // Made first: when the engine cannot make a graph, nothing has changed and the error goes up.
    std::unique_ptr<engine::EngineGraph> created = engine::EngineGraph::Create();
    engineGraph_ = std::move(created);
    active_ = true;
    const std::uint64_t generation = ++generation_;
    engineGraph_->SetEventsEnabled(true);
    engineGraph_->OnEventsWaiting([this, generation] { DeliverWaitingEvents(generation); });
    // GraphEdit and LogFile: the engine graph is never published and keeps no log.
    std::vector<IFilterProvider*> providers;
    for (const ProviderEntry& entry : providers_) providers.push_back(entry.provider);
    for (IFilterProvider* provider : providers)
        if (HasProvider(*provider) && engineGraph_) AddProviderFilter(*provider);
    NotifyListeners(ControlNotification::ActivationChanged);
    TraceGraphStep(host_, "activated");
}

void TFilterGraph::Deactivate() {
    NotifyListeners(ControlNotification::ActivationChanged);
    // The engine graph as a whole keeps running here: each provider stops its own filter on Removing.
    std::vector<IFilterProvider*> providers;
    for (const ProviderEntry& entry : providers_) providers.push_back(entry.provider);
    for (IFilterProvider* provider : providers)
        if (HasProvider(*provider)) RemoveProviderFilter(*provider);
    if (engineGraph_) {
        engineGraph_->SetEventsEnabled(false);
        engineGraph_->OnEventsWaiting(nullptr);
    }
    ++generation_;
    engineGraph_.reset();
    active_ = false;
    TraceGraphStep(host_, "deactivated");
}

void TFilterGraph::AddProviderFilter(IFilterProvider& provider) {
    provider.FilterNotify(FilterNotification::Adding, *this);
    std::optional<engine::Filter> filter = provider.ProvidedFilter();
    auto entry = std::find_if(providers_.begin(), providers_.end(),
                              [&](const ProviderEntry& e) { return e.provider == &provider; });
    if (filter && entry != providers_.end() && engineGraph_) {
        engineGraph_->AddFilter(*filter, provider.ProviderName());  // the answer is deliberately ignored
        entry->filter = std::move(filter);
    }
    provider.FilterNotify(FilterNotification::Added, *this);
}

void TFilterGraph::RemoveProviderFilter(IFilterProvider& provider) {
    provider.FilterNotify(FilterNotification::Removing, *this);
    auto entry = std::find_if(providers_.begin(), providers_.end(),
                              [&](const ProviderEntry& e) { return e.provider == &provider; });
    if (entry != providers_.end() && entry->filter) {
        if (engineGraph_) engineGraph_->RemoveFilter(*entry->filter);  // the answer is deliberately ignored
        entry->filter.reset();
    }
    provider.FilterNotify(FilterNotification::Removed, *this);
}

void TFilterGraph::AttachProvider(IFilterProvider& provider) {
    if (HasProvider(provider)) return;
    providers_.push_back({&provider, std::nullopt});
    // Every engine graph holds every attached provider's filter, including one that attaches late.
    if (active_ && engineGraph_) AddProviderFilter(provider);
}

void TFilterGraph::DetachProvider(IFilterProvider& provider) {
    auto entry = std::find_if(providers_.begin(), providers_.end(),
                              [&](const ProviderEntry& e) { return e.provider == &provider; });
    if (entry == providers_.end()) return;
    std::optional<engine::Filter> filter = std::move(entry->filter);
    providers_.erase(entry);
    // The provider may be half destroyed: take its filter out without calling it.
    if (filter && engineGraph_) engineGraph_->RemoveFilter(*filter);
}

void TFilterGraph::AttachListener(IControlListener& listener) {
    if (!HasListener(listener)) listeners_.push_back(&listener);
}

void TFilterGraph::DetachListener(IControlListener& listener) {
    std::erase(listeners_, &listener);
}

bool TFilterGraph::HasProvider(const IFilterProvider& provider) const {
    return std::any_of(providers_.begin(), providers_.end(),
                       [&](const ProviderEntry& e) { return e.provider == &provider; });
}

bool TFilterGraph::HasListener(const IControlListener& listener) const {
    return std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end();
}

bool TFilterGraph::IsProviderFilter(const engine::Filter& filter) const {
    return std::any_of(providers_.begin(), providers_.end(),
                       [&](const ProviderEntry& e) { return e.filter && *e.filter == filter; });
}

void TFilterGraph::NotifyListeners(ControlNotification notification) {
    // A listener may detach another (or itself) while hearing of a step.
    const std::vector<IControlListener*> listeners = listeners_;
    for (IControlListener* listener : listeners)
        if (HasListener(*listener)) listener->ControlNotify(notification, *this);
}

}  // namespace playback
