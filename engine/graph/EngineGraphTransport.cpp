// Run, pause and stop. Stopped = paused with every branch entry blocked, so no data flows.
#include "engine/graph/EngineGraph.h"
#include "engine/graph/PlayStart.h"

namespace engine {

namespace {
GstPadProbeReturn HoldData(GstPad*, GstPadProbeInfo*, gpointer) {
    return GST_PAD_PROBE_OK;
}
}  // namespace

void EngineGraph::BlockBranches() {
    for (auto& head : branches_)
        if (!head.block) head.block = PadProbe::Install(head.pad.get(), GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &HoldData);
}

void EngineGraph::UnblockBranches() {
    for (auto& head : branches_) head.block.reset();
}

// A stream held at its branch entry keeps its streaming thread inside the decoder, holding the
// decoder's pad locks: taking the decoder down then waits for ever. Unlinked first so that nothing
// reaches the providers, the entry is flushed, which lets the thread return, then unblocked.
void EngineGraph::ReleaseHeldStream(BranchHead& head) {
    if (!head.block) return;
    if (PadPtr peer{gst_pad_get_peer(head.pad.get())}) gst_pad_unlink(head.pad.get(), peer.get());
    gst_pad_push_event(head.pad.get(), gst_event_new_flush_start());
    head.block.reset();
}

HResult EngineGraph::ChangeState(GstState target) {
    // Asynchronous completion is normal (sinks preroll on their own threads); only a refusal fails.
    return gst_element_set_state(pipeline_.get(), target) == GST_STATE_CHANGE_FAILURE ? result::Failure : result::Ok;
}

// Run and pause let the streams through; with nothing rendered only the logical state moves.
HResult EngineGraph::LetStreamsFlow(GstState target, GraphState logical) {
    if (branches_.empty()) {
        state_ = logical;
        return result::Ok;
    }
    if (target == GST_STATE_PLAYING)
        PrepareToPlay(pipeline_.get());
    else
        PrepareToPause(pipeline_.get());
    // The target first, then the streams: a first frame that reached the tap while the graph still aimed at
    // pause would be lent at once, and the mirror would show it ahead of the main window and its sound.
    const HResult answer = ChangeState(target);
    UnblockBranches();
    if (Succeeded(answer)) state_ = logical;
    return answer;
}

HResult EngineGraph::Run() {
    return LetStreamsFlow(GST_STATE_PLAYING, GraphState::Running);
}

HResult EngineGraph::Pause() {
    return LetStreamsFlow(GST_STATE_PAUSED, GraphState::Paused);
}

HResult EngineGraph::Stop() {
    if (branches_.empty()) {
        state_ = GraphState::Stopped;
        return result::Ok;
    }
    BlockBranches();
    HResult answer = ChangeState(GST_STATE_PAUSED);
    if (Failed(answer)) return answer;
    // Back to the start; the blocks keep the refilled streams from reaching the providers.
    gst_element_seek_simple(pipeline_.get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
    state_ = GraphState::Stopped;
    return answer;
}

}  // namespace engine
