#include "engine/RowBandWorkers.h"

#include <algorithm>

namespace engine {

RowBandWorkers::RowBandWorkers(unsigned bands) : m_bands(std::max(1u, bands)) {
  for (unsigned band = 1; band < m_bands; ++band) m_threads.emplace_back([this, band] { Serve(band); });
}

RowBandWorkers::~RowBandWorkers() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_started.notify_all();
  for (auto& thread : m_threads) thread.join();
}

void RowBandWorkers::Run(const std::function<void(unsigned band)>& work) {
  if (m_bands == 1) {
    work(0);
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_work = &work;
    m_pending = m_bands - 1;
    ++m_round;
  }
  m_started.notify_all();
  work(0);
  std::unique_lock lock(m_mutex);
  m_finished.wait(lock, [this] { return m_pending == 0; });
  m_work = nullptr;
}

void RowBandWorkers::Serve(unsigned band) {
  std::uint64_t seen = 0;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_started.wait(lock, [&] { return m_stopping || m_round != seen; });
    if (m_stopping) return;
    seen = m_round;
    const auto* work = m_work;
    lock.unlock();
    (*work)(band);
    lock.lock();
    if (--m_pending == 0) m_finished.notify_one();
  }
}

}  // namespace engine
