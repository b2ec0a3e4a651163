// The engine graph's message queue: render notices for the waiting render, events for the main thread.
#pragma once

#include "engine/events/EngineEvent.h"
#include "engine/GstPtr.h"
#include "engine/PadProbe.h"
#include "engine/results/ResultCodes.h"
#include "engine/graph/StreamSelection.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

// What a render waits for, in the order the streaming threads report it.
struct RenderNotice {
    // InnerError: an element inside a bin failed; the bin may still recover by trying another.
    enum class Kind { PadAdded, NoMorePads, StreamUnrendered, Error, InnerError };
    Kind kind;
    PadPtr pad;                                 // PadAdded: the decoded stream's pad, already blocked
    PadProbe block;                             // PadAdded: that block, which comes off if the notice is dropped
    HResult code = result::Ok;                  // Error
    StreamKind streamKind = StreamKind::Other;  // StreamUnrendered: what the stream was
};

class EngineMailbox : public std::enable_shared_from_this<EngineMailbox> {
public:
    // Called from any thread.
    void PostEvent(const EngineEvent& event);
    void PostRenderNotice(RenderNotice notice);
    bool IsRendering() const;

    // Called on the thread that renders.
    void BeginRender();
    void EndRender();
    std::optional<RenderNotice> WaitRenderNotice(std::chrono::steady_clock::time_point deadline);

    // Called on the main thread.
    void SetEventsEnabled(bool enabled);
    void SetWaitingHandler(std::function<void()> handler);
    std::optional<EngineEvent> TakeEvent();
    // After this, nothing is queued and no handler runs any more.
    void Close();

private:
    void WakeMainThread();  // with lock_ held
    static gboolean OnWake(gpointer data);

    mutable std::mutex lock_;
    std::condition_variable renderSignal_;
    std::deque<RenderNotice> renderNotices_;
    std::deque<EngineEvent> events_;
    std::function<void()> waitingHandler_;
    bool rendering_ = false;
    bool eventsEnabled_ = false;
    bool wakeQueued_ = false;
    bool closed_ = false;
};

}  // namespace engine
