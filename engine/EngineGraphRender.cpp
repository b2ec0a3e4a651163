// Render-file: source, decodebin, and a branch per decoded stream, built on the calling thread.
#include "engine/EngineGraph.h"

#include "engine/DecoderColourRange.h"
#include "engine/DecoderThreads.h"
#include "engine/EngineMailbox.h"
#include "engine/MediaSource.h"

#include <algorithm>

namespace engine {

namespace {

using MailboxRef = std::shared_ptr<EngineMailbox>;

GstPadProbeReturn HoldData(GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }

// Streaming thread: hold the new stream at its pad and let the rendering thread link it.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto& mailbox = **static_cast<MailboxRef*>(data);
  if (!mailbox.IsRendering()) return;
  const gulong block = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &HoldData, nullptr, nullptr);
  mailbox.PostRenderNotice({RenderNotice::Kind::PadAdded, ShareObject(pad), block, result::Ok});
}

void OnNoMorePads(GstElement*, gpointer data) {
  (*static_cast<MailboxRef*>(data))->PostRenderNotice({RenderNotice::Kind::NoMorePads, nullptr, 0, result::Ok});
}

void OnUnknownType(GstElement*, GstPad*, GstCaps*, gpointer data) {
  (*static_cast<MailboxRef*>(data))
      ->PostRenderNotice({RenderNotice::Kind::StreamUnrendered, nullptr, 0, result::UnsupportedStream});
}

void ConnectDecoderSignal(GstElement* decoder, const char* signal, GCallback handler, const MailboxRef& mailbox) {
  g_signal_connect_data(decoder, signal, handler, new MailboxRef(mailbox),
                        [](gpointer data, GClosure*) { delete static_cast<MailboxRef*>(data); },
                        GConnectFlags(0));
}

}  // namespace

HResult EngineGraph::PrepareForRender() {
  for (auto& head : m_branches) ReleaseHeldStream(head);
  gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
  for (auto& probe : m_probes) gst_pad_remove_probe(probe.pad.get(), probe.id);
  m_probes.clear();
  m_branches.clear();
  m_state = GraphState::Stopped;
  // Providers join the state changes only once a stream is linked to them: an unlinked sink
  // never prerolls and would hold the whole graph in its pending state.
  for (auto& entry : m_filters) {
    gst_element_set_locked_state(entry.filter.get(), TRUE);
    gst_element_set_state(entry.filter.get(), GST_STATE_NULL);
  }
  return result::Ok;
}

HResult EngineGraph::RenderFile(const std::string& utf8Path, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  if (m_mailbox->IsRendering()) return result::WrongState;
  MediaSource media = OpenMediaSource(utf8Path);
  if (Failed(media.code)) return media.code;
  if (media.openedFile >= 0) m_openedFiles.push_back(media.openedFile);

  auto decoder = Filter::Make("decodebin");
  if (!decoder) return result::ComponentMissing;
  PrepareForRender();
  AddOwnElement(*media.source, "Source");
  AddOwnElement(*decoder, "Decoder");
  if (!gst_element_link(media.source->get(), decoder->get())) return result::Failure;
  LimitDecoderThreads(decoder->get());
  TakeRangeFromBitstream(decoder->get());
  ConnectDecoderSignal(decoder->get(), "pad-added", G_CALLBACK(&OnPadAdded), m_mailbox);
  ConnectDecoderSignal(decoder->get(), "no-more-pads", G_CALLBACK(&OnNoMorePads), m_mailbox);
  ConnectDecoderSignal(decoder->get(), "unknown-type", G_CALLBACK(&OnUnknownType), m_mailbox);

  m_mailbox->BeginRender();
  HResult answer = result::Ok;
  if (gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    // The failing element has posted its error already; take it if it is there.
    auto notice = m_mailbox->WaitRenderNotice(std::chrono::steady_clock::now());
    while (notice && notice->kind != RenderNotice::Kind::Error)
      notice = m_mailbox->WaitRenderNotice(std::chrono::steady_clock::now());
    answer = notice ? notice->code : result::Failure;
  } else {
    answer = WaitForStreams(deadline);
  }
  m_mailbox->EndRender();

  if (Failed(answer)) {
    // A failed graph keeps its filters, but no thread of it runs on.
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    return answer;
  }
  m_state = GraphState::Stopped;
  ApplyAudioSettings(m_volume, m_balance, m_rate);
  return answer;
}

HResult EngineGraph::WaitForStreams(std::chrono::steady_clock::time_point deadline) {
  // How long a bin gets to recover from an inner error (it tries the next element in milliseconds).
  constexpr auto kRecovery = std::chrono::seconds(1);
  int linked = 0;
  bool unrendered = false;
  std::optional<HResult> innerError;
  auto recoveryEnd = deadline;
  for (;;) {
    auto notice = m_mailbox->WaitRenderNotice(innerError ? std::min(deadline, recoveryEnd) : deadline);
    if (!notice) return innerError ? *innerError : result::TimedOut;
    switch (notice->kind) {
      case RenderNotice::Kind::Error: return notice->code;
      case RenderNotice::Kind::InnerError:
        if (!innerError) recoveryEnd = std::chrono::steady_clock::now() + kRecovery;
        innerError = notice->code;
        break;
      case RenderNotice::Kind::StreamUnrendered: unrendered = true; break;
      case RenderNotice::Kind::PadAdded:
        innerError.reset();  // the stream came after all
        if (Succeeded(LinkDecodedStream(std::move(*notice)))) ++linked;
        else unrendered = true;
        break;
      case RenderNotice::Kind::NoMorePads:
        if (linked == 0) return unrendered ? result::UnsupportedStream : result::NoRenderer;
        return unrendered ? result::PartialRender : result::Ok;
    }
  }
}

HResult EngineGraph::LinkDecodedStream(RenderNotice&& notice) {
  GstPad* pad = notice.pad.get();
  // Kept as the branch's entry either way: the block holds the stream while the graph is stopped.
  m_branches.push_back({std::move(notice.pad), notice.blockProbe});
  CapsPtr caps(gst_pad_get_current_caps(pad));
  if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
  const char* media = caps && !gst_caps_is_empty(caps.get())
                          ? gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)) : "";
  if (g_str_has_prefix(media, "video/")) return LinkVideoStream(pad);
  if (g_str_has_prefix(media, "audio/")) return LinkAudioStream(pad);
  return result::UnsupportedStream;
}

}  // namespace engine
