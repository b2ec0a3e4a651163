/*
 * Two queues under one lock carry news from other threads to the graph's owner. Render notices are
 * accepted only between BeginRender and EndRender and are waited for on a condition variable.
 * Events are accepted only while enabled, and an idle source on GLib's default main context calls
 * the waiting handler, which can fetch them with TakeEvent. Close shuts both paths for good.
 */
#include "engine/EngineMailbox.h"

namespace engine {

void EngineMailbox::PostEvent(const EngineEvent& event) {
  std::lock_guard guard(m_lock);
  if (m_closed || !m_eventsEnabled) return;
  m_events.push_back(event);
  WakeMainThread();
}

void EngineMailbox::PostRenderNotice(RenderNotice notice) {
  {
    std::lock_guard guard(m_lock);
    if (m_closed || !m_rendering) return;
    m_renderNotices.push_back(std::move(notice));
  }
  // Signalled after the lock is released, so the woken waiter does not at once block on it.
  m_renderSignal.notify_one();
}

bool EngineMailbox::IsRendering() const {
  std::lock_guard guard(m_lock);
  return m_rendering;
}

void EngineMailbox::BeginRender() {
  std::lock_guard guard(m_lock);
  m_renderNotices.clear();
  m_rendering = true;
}

void EngineMailbox::EndRender() {
  // Declared before the guard, hence destroyed after it.
  std::deque<RenderNotice> leftOver;  // released outside the lock: pad refs may take object locks
  std::lock_guard guard(m_lock);
  m_rendering = false;
  leftOver.swap(m_renderNotices);
}

std::optional<RenderNotice> EngineMailbox::WaitRenderNotice(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock guard(m_lock);
  // The queue is checked before the time, so a deadline already past still returns a queued
  // notice; RenderFile polls that way.
  if (!m_renderSignal.wait_until(guard, deadline, [this] { return !m_renderNotices.empty(); })) return std::nullopt;
  RenderNotice notice = std::move(m_renderNotices.front());
  m_renderNotices.pop_front();
  return notice;
}

void EngineMailbox::SetEventsEnabled(bool enabled) {
  std::lock_guard guard(m_lock);
  m_eventsEnabled = enabled && !m_closed;
  if (!m_eventsEnabled) m_events.clear();
}

void EngineMailbox::SetWaitingHandler(std::function<void()> handler) {
  std::lock_guard guard(m_lock);
  m_waitingHandler = std::move(handler);
  // Events posted before there was a handler queued no wake, so they get one now.
  if (!m_events.empty()) WakeMainThread();
}

std::optional<EngineEvent> EngineMailbox::TakeEvent() {
  std::lock_guard guard(m_lock);
  if (m_events.empty()) return std::nullopt;
  EngineEvent event = m_events.front();
  m_events.pop_front();
  return event;
}

void EngineMailbox::Close() {
  std::lock_guard guard(m_lock);
  m_closed = true;
  m_eventsEnabled = false;
  m_rendering = false;
  m_events.clear();
  m_waitingHandler = nullptr;
}

void EngineMailbox::WakeMainThread() {
  // Called with the lock held. One wake covers a burst: three events posted before the idle source
  // runs give one handler call.
  if (m_wakeQueued || !m_waitingHandler) return;
  m_wakeQueued = true;
  // The source holds only a weak reference: a wake still queued after the graph is gone finds nothing.
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source, &EngineMailbox::OnWake, new std::weak_ptr<EngineMailbox>(weak_from_this()),
      [](gpointer data) { delete static_cast<std::weak_ptr<EngineMailbox>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

gboolean EngineMailbox::OnWake(gpointer data) {
  auto mailbox = static_cast<std::weak_ptr<EngineMailbox>*>(data)->lock();
  if (!mailbox) return G_SOURCE_REMOVE;
  std::function<void()> handler;
  {
    std::lock_guard guard(mailbox->m_lock);
    // Cleared before the handler runs, so an event posted meanwhile queues a fresh wake.
    mailbox->m_wakeQueued = false;
    if (mailbox->m_closed || !mailbox->m_eventsEnabled || mailbox->m_events.empty()) return G_SOURCE_REMOVE;
    handler = mailbox->m_waitingHandler;
  }
  // Called on a copy with the lock released, because TakeEvent takes the lock itself.
  if (handler) handler();
  return G_SOURCE_REMOVE;
}

}  // namespace engine
