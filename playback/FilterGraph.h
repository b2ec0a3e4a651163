// The media graph component: the program's only way to the playback engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/graph/EngineGraph.h"
#include "engine/graph/Filter.h"
#include "platform/Component.h"
#include "playback/ControlListener.h"
#include "playback/FilterProvider.h"
#include "playback/GraphHost.h"
#include "playback/GraphSettings.h"

namespace playback {

class TFilterGraph : public platform::TComponent {
public:
    explicit TFilterGraph(platform::TComponent* owner, GraphHost host = {});
    // Deactivates a graph still active (a run that ended without the main window's close handler).
    ~TFilterGraph() override;

    bool SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) override;
    // Active or AutoCreate set in the layout activate the graph once every provider has attached.
    void Loaded() override;
    const GraphSettings& Settings() const { return settings_; }

    // Activation makes a fresh engine graph holding every provider's filter; throws
    // engine::EDirectShowException when no engine graph can be made (the graph then stays inactive).
    bool Active() const { return active_; }
    void SetActive(bool active);

    // Stops the engine graph and takes out everything but the providers' filters. Nothing when inactive.
    void ClearGraph();
    // 0 or a positive code (a kind of stream that cannot be played); 1 when inactive; throws on a failure code.
    std::int32_t RenderFile(const std::string& utf8Path);
    // How long a render may wait for the file's streams (engine::kDefaultRenderBound; tests that open hundreds of bad
    // files shorten it).
    void SetRenderBound(std::chrono::milliseconds bound) { renderBound_ = bound; }
    // Inactive: nothing at all, false. The listeners hear of the step before the engine acts.
    bool Play();
    bool Pause();
    bool Stop();

    // Providers and listeners in the order they attached. Detaching never calls back into the
    // detached object (it may be half destroyed); a provider detached while the graph is active
    // has its filter taken out of the engine graph.
    void AttachProvider(IFilterProvider& provider);
    void DetachProvider(IFilterProvider& provider);
    void AttachListener(IControlListener& listener);
    void DetachListener(IControlListener& listener);
    bool HasProvider(const IFilterProvider& provider) const;
    bool HasListener(const IControlListener& listener) const;

    // The engine graph while active (providers reach it during their notifications), else null.
    engine::EngineGraph* Graph() const { return engineGraph_.get(); }

    // Expires when the media graph is destroyed; see TGraphAttachment.
    std::weak_ptr<TFilterGraph* const> Lifetime() const { return lifetime_; }

private:
    struct ProviderEntry {
        IFilterProvider* provider;
        std::optional<engine::Filter> filter;  // what it added to the current engine graph
    };

    void Activate();
    void Deactivate();
    void AddProviderFilter(IFilterProvider& provider);
    void RemoveProviderFilter(IFilterProvider& provider);
    bool IsProviderFilter(const engine::Filter& filter) const;
    void NotifyListeners(ControlNotification notification);
    void DeliverWaitingEvents(std::uint64_t generation);

    GraphHost host_;
    std::shared_ptr<TFilterGraph* const> lifetime_ = std::make_shared<TFilterGraph* const>(this);
    GraphSettings settings_;
    bool active_ = false;
    std::unique_ptr<engine::EngineGraph> engineGraph_;
    std::chrono::milliseconds renderBound_ = engine::kDefaultRenderBound;
    std::uint64_t generation_ = 0;  // one per activation: a stale event delivery sees it changed
    std::vector<ProviderEntry> providers_;
    std::vector<IControlListener*> listeners_;
};

}  // namespace playback
