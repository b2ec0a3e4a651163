/*
 * Two queues share one lock: render notices, which a blocked render takes through a condition
 * variable, and events, which an idle source on GLib's default context announces to the main
 * thread. Notices are accepted only between BeginRender and EndRender, events only while enabled.
 * The handler learns just that something waits and fetches it with TakeEvent.
 */
#include "engine/events/EngineMailbox.h"

namespace engine {

void EngineMailbox::PostEvent(const EngineEvent& event) {
    std::lock_guard guard(lock_);
    if (closed_ || !eventsEnabled_) return;
    events_.push_back(event);
    WakeMainThread();
}

void EngineMailbox::PostRenderNotice(RenderNotice notice) {
    {
        std::lock_guard guard(lock_);
        if (closed_ || !rendering_) return;
        renderNotices_.push_back(std::move(notice));
    }
    renderSignal_.notify_one();
}

bool EngineMailbox::IsRendering() const {
    std::lock_guard guard(lock_);
    return rendering_;
}

void EngineMailbox::BeginRender() {
    std::lock_guard guard(lock_);
    renderNotices_.clear();
    rendering_ = true;
}

void EngineMailbox::EndRender() {
    std::deque<RenderNotice> leftOver;  // released outside the lock: pad refs may take object locks
    // Declared after leftOver so that it unlocks first: locals are destroyed in reverse order.
    std::lock_guard guard(lock_);
    rendering_ = false;
    leftOver.swap(renderNotices_);
}

std::optional<RenderNotice> EngineMailbox::WaitRenderNotice(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(lock_);
    // The predicate is tested before waiting and again at the deadline, so a notice already queued
    // is returned even when the deadline has passed.
    if (!renderSignal_.wait_until(guard, deadline, [this] { return !renderNotices_.empty(); })) return std::nullopt;
    RenderNotice notice = std::move(renderNotices_.front());
    renderNotices_.pop_front();
    return notice;
}

void EngineMailbox::SetEventsEnabled(bool enabled) {
    std::lock_guard guard(lock_);
    eventsEnabled_ = enabled && !closed_;
    if (!eventsEnabled_) events_.clear();
}

void EngineMailbox::SetWaitingHandler(std::function<void()> handler) {
    std::lock_guard guard(lock_);
    waitingHandler_ = std::move(handler);
    // Events posted while no handler was set queued no wake, so they are announced now.
    if (!events_.empty()) WakeMainThread();
}

std::optional<EngineEvent> EngineMailbox::TakeEvent() {
    std::lock_guard guard(lock_);
    if (events_.empty()) return std::nullopt;
    EngineEvent event = events_.front();
    events_.pop_front();
    return event;
}

void EngineMailbox::Close() {
    std::lock_guard guard(lock_);
    closed_ = true;
    eventsEnabled_ = false;
    rendering_ = false;
    events_.clear();
    waitingHandler_ = nullptr;
}

void EngineMailbox::WakeMainThread() {
    // One wake covers a burst: three events posted before the main loop runs give one handler
    // call, so the handler has to take events until none is left.
    if (wakeQueued_ || !waitingHandler_) return;
    wakeQueued_ = true;
    // The source holds only a weak reference: a wake still queued after the graph is gone finds nothing.
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, &EngineMailbox::OnWake, new std::weak_ptr<EngineMailbox>(weak_from_this()),
                          [](gpointer data) { delete static_cast<std::weak_ptr<EngineMailbox>*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

gboolean EngineMailbox::OnWake(gpointer data) {
    auto mailbox = static_cast<std::weak_ptr<EngineMailbox>*>(data)->lock();
    if (!mailbox) return G_SOURCE_REMOVE;
    std::function<void()> handler;
    {
        std::lock_guard guard(mailbox->lock_);
        // Cleared before the handler runs, so that an event posted meanwhile queues a new wake.
        mailbox->wakeQueued_ = false;
        if (mailbox->closed_ || !mailbox->eventsEnabled_ || mailbox->events_.empty()) return G_SOURCE_REMOVE;
        // Copied to run unlocked: TakeEvent takes the same non-recursive lock.
        handler = mailbox->waitingHandler_;
    }
    if (handler) handler();
    return G_SOURCE_REMOVE;
}

}  // namespace engine
