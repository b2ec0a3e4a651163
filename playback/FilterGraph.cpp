// Activation, deactivation and the attached providers and listeners of the media graph.
#include "playback/FilterGraph.h"

#include <algorithm>

#include "playback/GraphTrace.h"

namespace playback {

TFilterGraph::~TFilterGraph() {
    if (!m_active) return;
    try {
        Deactivate();
    } catch (...) {
        // Too late to tell anyone; the engine graph goes with us either way.
    }
}

bool TFilterGraph::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder&) {
    return m_settings.Apply(property);
}

void TFilterGraph::Loaded() {
    if (m_settings.active || m_settings.autoCreate) SetActive(true);
}

void TFilterGraph::SetActive(bool active) {
    if (active == m_active) return;
    if (active) Activate();
    else Deactivate();
}

void TFilterGraph::Activate() {
    // Made first: when the engine cannot make a graph, nothing has changed and the error goes up.
    std::unique_ptr<engine::EngineGraph> created = engine::EngineGraph::Create();
    m_engineGraph = std::move(created);
    m_active = true;
    const std::uint64_t generation = ++m_generation;
    m_engineGraph->SetEventsEnabled(true);
    m_engineGraph->OnEventsWaiting([this, generation] { DeliverWaitingEvents(generation); });
    // GraphEdit and LogFile: the engine graph is never published and keeps no log.
    std::vector<IFilterProvider*> providers;
    for (const ProviderEntry& entry : m_providers) providers.push_back(entry.provider);
    for (IFilterProvider* provider : providers)
        if (HasProvider(*provider) && m_engineGraph) AddProviderFilter(*provider);
    NotifyListeners(ControlNotification::ActivationChanged);
    TraceGraphStep("activated");
}

void TFilterGraph::Deactivate() {
    NotifyListeners(ControlNotification::ActivationChanged);
    // The engine graph as a whole keeps running here: each provider stops its own filter on Removing.
    std::vector<IFilterProvider*> providers;
    for (const ProviderEntry& entry : m_providers) providers.push_back(entry.provider);
    for (IFilterProvider* provider : providers)
        if (HasProvider(*provider)) RemoveProviderFilter(*provider);
    if (m_engineGraph) {
        m_engineGraph->SetEventsEnabled(false);
        m_engineGraph->OnEventsWaiting(nullptr);
    }
    ++m_generation;
    m_engineGraph.reset();
    m_active = false;
    TraceGraphStep("deactivated");
}

void TFilterGraph::AddProviderFilter(IFilterProvider& provider) {
    provider.FilterNotify(FilterNotification::Adding, *this);
    std::optional<engine::Filter> filter = provider.ProvidedFilter();
    auto entry = std::find_if(m_providers.begin(), m_providers.end(),
                              [&](const ProviderEntry& e) { return e.provider == &provider; });
    if (filter && entry != m_providers.end() && m_engineGraph) {
        m_engineGraph->AddFilter(*filter, provider.ProviderName());  // the answer is deliberately ignored
        entry->filter = std::move(filter);
    }
    provider.FilterNotify(FilterNotification::Added, *this);
}

void TFilterGraph::RemoveProviderFilter(IFilterProvider& provider) {
    provider.FilterNotify(FilterNotification::Removing, *this);
    auto entry = std::find_if(m_providers.begin(), m_providers.end(),
                              [&](const ProviderEntry& e) { return e.provider == &provider; });
    if (entry != m_providers.end() && entry->filter) {
        if (m_engineGraph) m_engineGraph->RemoveFilter(*entry->filter);  // the answer is deliberately ignored
        entry->filter.reset();
    }
    provider.FilterNotify(FilterNotification::Removed, *this);
}

void TFilterGraph::AttachProvider(IFilterProvider& provider) {
    if (HasProvider(provider)) return;
    m_providers.push_back({&provider, std::nullopt});
    // Every engine graph holds every attached provider's filter, including one that attaches late.
    if (m_active && m_engineGraph) AddProviderFilter(provider);
}

void TFilterGraph::DetachProvider(IFilterProvider& provider) {
    auto entry = std::find_if(m_providers.begin(), m_providers.end(),
                              [&](const ProviderEntry& e) { return e.provider == &provider; });
    if (entry == m_providers.end()) return;
    std::optional<engine::Filter> filter = std::move(entry->filter);
    m_providers.erase(entry);
    // The provider may be half destroyed: take its filter out without calling it.
    if (filter && m_engineGraph) m_engineGraph->RemoveFilter(*filter);
}

void TFilterGraph::AttachListener(IControlListener& listener) {
    if (!HasListener(listener)) m_listeners.push_back(&listener);
}

void TFilterGraph::DetachListener(IControlListener& listener) { std::erase(m_listeners, &listener); }

bool TFilterGraph::HasProvider(const IFilterProvider& provider) const {
    return std::any_of(m_providers.begin(), m_providers.end(),
                       [&](const ProviderEntry& e) { return e.provider == &provider; });
}

bool TFilterGraph::HasListener(const IControlListener& listener) const {
    return std::find(m_listeners.begin(), m_listeners.end(), &listener) != m_listeners.end();
}

bool TFilterGraph::IsProviderFilter(const engine::Filter& filter) const {
    return std::any_of(m_providers.begin(), m_providers.end(),
                       [&](const ProviderEntry& e) { return e.filter && *e.filter == filter; });
}

void TFilterGraph::NotifyListeners(ControlNotification notification) {
    // A listener may detach another (or itself) while hearing of a step.
    const std::vector<IControlListener*> listeners = m_listeners;
    for (IControlListener* listener : listeners)
        if (HasListener(*listener)) listener->ControlNotify(notification, *this);
}

} // namespace playback
