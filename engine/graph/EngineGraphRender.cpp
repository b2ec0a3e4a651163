// Render-file: source, decodebin, and a branch per decoded stream, built on the calling thread.
#include "engine/graph/EngineGraph.h"

#include "engine/decoding/DecoderColourRange.h"
#include "engine/decoding/DeepGreyCheck.h"
#include "engine/decoding/DecoderThreads.h"
#include "engine/events/EngineMailbox.h"
#include "engine/decoding/IdleDecoder.h"
#include "engine/decoding/MatroskaForcedTracks.h"
#include "engine/graph/MediaSource.h"
#include "engine/graph/StreamSelection.h"
#include "engine/elements/SubtitleOverlay.h"
#include "engine/decoding/VorbisHeaderCheck.h"

#include <algorithm>

namespace engine {

namespace {

using MailboxRef = std::shared_ptr<EngineMailbox>;

GstPadProbeReturn HoldData(GstPad*, GstPadProbeInfo*, gpointer) {
    return GST_PAD_PROBE_OK;
}

// Streaming thread: hold the new stream at its pad and let the rendering thread link it. The block goes
// on first: a notice the mailbox drops (no render waits for it any more) takes its block off again.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto block = PadProbe::Install(pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &HoldData);
    (*static_cast<MailboxRef*>(data))
        ->PostRenderNotice({RenderNotice::Kind::PadAdded, ShareObject(pad), std::move(block), result::Ok});
}

void OnNoMorePads(GstElement*, gpointer data) {
    (*static_cast<MailboxRef*>(data))->PostRenderNotice({RenderNotice::Kind::NoMorePads, nullptr, {}, result::Ok});
}

void OnUnknownType(GstElement*, GstPad*, GstCaps* caps, gpointer data) {
    (*static_cast<MailboxRef*>(data))
        ->PostRenderNotice(
            {RenderNotice::Kind::StreamUnrendered, nullptr, {}, result::UnsupportedStream, KindOfCaps(caps)});
}

// libav's GIF demuxer never ends a file: past its last frame it reads the end of the file again in a
// tight loop for as long as the graph exists. So decodebin leaves GIF undecoded, for the video branch.
gboolean OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer) {
    return !(caps && !gst_caps_is_empty(caps) && gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/gif"));
}

void ConnectDecoderSignal(GstElement* decoder, const char* signal, GCallback handler, const MailboxRef& mailbox) {
    g_signal_connect_data(
        decoder, signal, handler, new MailboxRef(mailbox),
        [](gpointer data, GClosure*) { delete static_cast<MailboxRef*>(data); }, GConnectFlags(0));
}

}  // namespace

HResult EngineGraph::PrepareForRender() {
    for (auto& head : branches_) ReleaseHeldStream(head);
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    probes_.clear();
    branches_.clear();
    state_ = GraphState::Stopped;
    // Providers join the state changes only once a stream is linked to them: an unlinked sink
    // never prerolls and would hold the whole graph in its pending state.
    for (auto& entry : filters_) {
        gst_element_set_locked_state(entry.filter.get(), TRUE);
        gst_element_set_state(entry.filter.get(), GST_STATE_NULL);
    }
    return result::Ok;
}

HResult EngineGraph::RenderFile(const std::string& utf8Path, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    if (mailbox_->IsRendering()) return result::WrongState;
    MediaSource media = OpenMediaSource(utf8Path);
    if (Failed(media.code)) return media.code;
    if (media.openedFile) openedFiles_.push_back(std::move(media.openedFile));
    forcedTracks_ = ForcedMatroskaTracksOfFile(utf8Path);

    auto decoder = Filter::Make("decodebin");
    if (!decoder) return result::ComponentMissing;
    PrepareForRender();
    AddOwnElement(*media.source, "Source");
    AddOwnElement(*decoder, "Decoder");
    if (!gst_element_link(media.source->get(), decoder->get())) return result::Failure;
    LimitDecoderThreads(decoder->get());
    TakeRangeFromBitstream(decoder->get());
    KeepStyledSubtitles(decoder->get());
    RefuseDamagedVorbisHeaders(decoder->get(), mailbox_);
    RefuseDeepGreyPictures(decoder->get(), mailbox_);
    ConnectDecoderSignal(decoder->get(), "pad-added", G_CALLBACK(&OnPadAdded), mailbox_);
    ConnectDecoderSignal(decoder->get(), "no-more-pads", G_CALLBACK(&OnNoMorePads), mailbox_);
    ConnectDecoderSignal(decoder->get(), "unknown-type", G_CALLBACK(&OnUnknownType), mailbox_);
    g_signal_connect(decoder->get(), "autoplug-continue", G_CALLBACK(&OnAutoplugContinue), nullptr);

    mailbox_->BeginRender();
    HResult answer = result::Ok;
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        // The failing element has posted its error already; take it if it is there.
        answer = ErrorPostedMeanwhile().value_or(result::Failure);
    } else {
        answer = WaitForStreams(deadline);
    }
    mailbox_->EndRender();

    if (Failed(answer)) {
        // A failed graph keeps its filters, but no thread of it runs on.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        return answer;
    }
    state_ = GraphState::Stopped;
    ApplyAudioSettings(volume_, balance_, rate_);
    return answer;
}

HResult EngineGraph::WaitForStreams(std::chrono::steady_clock::time_point deadline) {
    // How long a bin gets to recover from an inner error (it tries the next element in milliseconds).
    constexpr auto kRecovery = std::chrono::seconds(1);
    // decodebin offers every stream before it says there are no more: they are chosen among them.
    std::vector<RenderNotice> offered;
    RenderTally tally;
    std::optional<HResult> innerError;
    auto recoveryEnd = deadline;
    // A failed render lets the offered streams go flushed, so that none runs on into an unlinked pad.
    auto giveUp = [&offered](HResult answer) {
        for (auto& notice : offered) {
            gst_pad_push_event(notice.pad.get(), gst_event_new_flush_start());
            notice.block.reset();
        }
        return answer;
    };
    for (;;) {
        auto notice = mailbox_->WaitRenderNotice(innerError ? std::min(deadline, recoveryEnd) : deadline);
        if (!notice) return giveUp(innerError ? *innerError : result::TimedOut);
        switch (notice->kind) {
            case RenderNotice::Kind::Error:
                return giveUp(notice->code);
            case RenderNotice::Kind::InnerError:
                if (!innerError) recoveryEnd = std::chrono::steady_clock::now() + kRecovery;
                innerError = notice->code;
                break;
            case RenderNotice::Kind::StreamUnrendered:
                // Undecodable text or data matters to no one; undecodable sound or picture does.
                tally.videoUndecodable = tally.videoUndecodable || notice->streamKind == StreamKind::Video;
                tally.audioUndecodable = tally.audioUndecodable || notice->streamKind == StreamKind::Audio;
                break;
            case RenderNotice::Kind::PadAdded:
                innerError.reset();  // the stream came after all
                offered.push_back(std::move(*notice));
                break;
            case RenderNotice::Kind::NoMorePads: {
                const HResult linked = LinkOfferedStreams(offered, tally);
                // Linking started the branches' streaming threads: one that could not be made has
                // posted its error by now, and a graph without it would never play.
                if (auto failure = ErrorPostedMeanwhile()) return giveUp(*failure);
                return linked;
            }
        }
    }
}

std::optional<HResult> EngineGraph::ErrorPostedMeanwhile() {
    for (auto notice = mailbox_->WaitRenderNotice(std::chrono::steady_clock::now()); notice;
         notice = mailbox_->WaitRenderNotice(std::chrono::steady_clock::now()))
        if (notice->kind == RenderNotice::Kind::Error) return notice->code;
    return std::nullopt;
}

HResult EngineGraph::LinkOfferedStreams(std::vector<RenderNotice>& offered, RenderTally& tally) {
    std::vector<StreamOffer> offers;
    for (auto& notice : offered) {
        GCharPtr streamId(gst_pad_get_stream_id(notice.pad.get()));
        const auto track = streamId ? MatroskaTrackOfStreamId(streamId.get()) : 0;
        offers.push_back({KindOfPad(notice.pad.get()), MarkOfPad(notice.pad.get()),
                          track && std::ranges::find(forcedTracks_, track) != forcedTracks_.end()});
        // Kept as branch entries, played or taken: the block holds each stream while the graph is stopped.
        branches_.push_back({ShareObject(notice.pad.get()), std::move(notice.block)});
    }
    const auto video = LinkFirstOf(offered, BranchCandidates(offers, StreamKind::Video), true);
    const auto audio = LinkFirstOf(offered, BranchCandidates(offers, StreamKind::Audio), false);
    tally.videoRendered = video.has_value();
    tally.audioRendered = audio.has_value();
    // Text only where there is a picture to draw it on; a track not drawn is taken like any other.
    const auto subtitle = video ? DrawnSubtitle(offers) : std::nullopt;
    const auto drawn = subtitle && Succeeded(DrawSubtitles(offered[*subtitle].pad.get())) ? *subtitle : offered.size();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offers[i].kind == StreamKind::Video && !tally.videoRendered) tally.videoUndecodable = true;
        if (offers[i].kind == StreamKind::Audio && !tally.audioRendered) tally.audioUndecodable = true;
        if (i == video || i == audio || i == drawn) continue;
        TakeStream(offered[i].pad.get());
    }
    return RenderOutcome(tally);
}

std::optional<std::size_t> EngineGraph::LinkFirstOf(const std::vector<RenderNotice>& offered,
                                                    const std::vector<std::size_t>& candidates, bool video) {
    for (std::size_t index : candidates) {
        GstPad* pad = offered[index].pad.get();
        if (video) {
            std::vector<Filter> head;
            PadPtr decodedPicture = AddStillPictureDecoder(pad, head);
            GstPad* picture = decodedPicture ? decodedPicture.get() : pad;
            if (Succeeded(LinkVideoStream(picture))) {
                // The fields become whole frames before anything turns the picture: a quarter turn would mix them.
                PadPtr whole = AddDeinterlaceStep(picture);
                AddUprightStep(whole.get());
                // Downstream first: the rest of the branch is ready.
                for (auto it = head.rbegin(); it != head.rend(); ++it) gst_element_sync_state_with_parent(it->get());
                return index;
            }
        } else if (Succeeded(LinkAudioStream(pad))) {
            return index;
        }
        // Free again, so that the stream can be taken like any other left out.
        if (PadPtr peer{gst_pad_get_peer(pad)}) gst_pad_unlink(pad, peer.get());
    }
    return std::nullopt;
}

// A stream nobody plays still has to flow, or it would hold the others back: it ends in a sink of ours
// that keeps the clock, like the played ones, but never holds the graph's preroll.
HResult EngineGraph::TakeStream(GstPad* decoded) {
    if (gst_pad_is_linked(decoded)) return result::AlreadyConnected;
    auto sink = Filter::Make("fakesink");
    if (!sink) return result::ComponentMissing;
    g_object_set(sink->get(), "sync", TRUE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
    AddOwnElement(*sink, "Unused Stream");
    PadPtr input(gst_element_get_static_pad(sink->get(), "sink"));
    if (gst_pad_link(decoded, input.get()) != GST_PAD_LINK_OK) return result::CannotConnect;
    gst_element_sync_state_with_parent(sink->get());
    // Decoding a stream only to throw it away costs as much as playing it (a second video track, say).
    if (auto idle = IdleDecoderBehind(decoded)) probes_.push_back(std::move(idle));
    return result::Ok;
}

}  // namespace engine
