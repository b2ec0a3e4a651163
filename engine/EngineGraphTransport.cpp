// Run, pause and stop. Stopped = paused with every branch entry blocked, so no data flows.
#include "engine/EngineGraph.h"

namespace engine {

namespace {
GstPadProbeReturn HoldData(GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }
}  // namespace

void EngineGraph::BlockBranches() {
  for (auto& head : m_branches)
    if (!head.blockProbe)
      head.blockProbe = gst_pad_add_probe(head.pad.get(), GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &HoldData, nullptr, nullptr);
}

void EngineGraph::UnblockBranches() {
  for (auto& head : m_branches) {
    if (head.blockProbe) gst_pad_remove_probe(head.pad.get(), head.blockProbe);
    head.blockProbe = 0;
  }
}

HResult EngineGraph::ChangeState(GstState target) {
  // Asynchronous completion is normal (sinks preroll on their own threads); only a refusal fails.
  return gst_element_set_state(m_pipeline.get(), target) == GST_STATE_CHANGE_FAILURE ? result::Failure : result::Ok;
}

HResult EngineGraph::Run() {
  if (m_branches.empty()) {
    m_state = GraphState::Running;
    return result::Ok;
  }
  UnblockBranches();
  const HResult answer = ChangeState(GST_STATE_PLAYING);
  if (Succeeded(answer)) m_state = GraphState::Running;
  return answer;
}

HResult EngineGraph::Pause() {
  if (m_branches.empty()) {
    m_state = GraphState::Paused;
    return result::Ok;
  }
  UnblockBranches();
  const HResult answer = ChangeState(GST_STATE_PAUSED);
  if (Succeeded(answer)) m_state = GraphState::Paused;
  return answer;
}

HResult EngineGraph::Stop() {
  if (m_branches.empty()) {
    m_state = GraphState::Stopped;
    return result::Ok;
  }
  BlockBranches();
  HResult answer = ChangeState(GST_STATE_PAUSED);
  if (Failed(answer)) return answer;
  // Back to the start; the blocks keep the refilled streams from reaching the providers.
  gst_element_seek_simple(m_pipeline.get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
  m_state = GraphState::Stopped;
  return answer;
}

}  // namespace engine
