// A provider's or listener's hold on the media graph, safe whichever of the two is destroyed first.
#pragma once

#include <memory>

namespace playback {

class IControlListener;
class IFilterProvider;
class TFilterGraph;

// Attaches on Attach and detaches on Release or destruction, unless the media graph is gone
// already (a form destroys its components, the last made first, so either order happens).
// An owner should Release first thing in its destructor, so that its filter leaves the engine
// graph, and no streaming thread calls it, before its own members go.
class TGraphAttachment {
public:
    TGraphAttachment() = default;
    ~TGraphAttachment() { Release(); }
    TGraphAttachment(const TGraphAttachment&) = delete;
    TGraphAttachment& operator=(const TGraphAttachment&) = delete;

    // Either may be null; attaching again first releases the previous graph.
    void Attach(TFilterGraph& graph, IFilterProvider* provider, IControlListener* listener);
    void Release();
    // The media graph, or null when none is attached or it has been destroyed.
    TFilterGraph* Graph() const;

private:
    std::weak_ptr<TFilterGraph* const> graph_;
    IFilterProvider* provider_ = nullptr;
    IControlListener* listener_ = nullptr;
};

}  // namespace playback
