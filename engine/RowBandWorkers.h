// A few threads that split one frame's rows between them and the calling thread, kept for the stream's life.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class RowBandWorkers {
public:
  // bands - 1 threads are started; one band always runs on the caller.
  explicit RowBandWorkers(unsigned bands);
  ~RowBandWorkers();
  RowBandWorkers(const RowBandWorkers&) = delete;
  RowBandWorkers& operator=(const RowBandWorkers&) = delete;

  unsigned Bands() const { return m_bands; }
  // Calls work(band) for every band in 0..Bands()-1 at once and returns when all have returned.
  void Run(const std::function<void(unsigned band)>& work);

private:
  void Serve(unsigned band);

  const unsigned m_bands;
  std::mutex m_mutex;
  std::condition_variable m_started;
  std::condition_variable m_finished;
  const std::function<void(unsigned)>* m_work = nullptr;
  std::uint64_t m_round = 0;
  unsigned m_pending = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace engine
