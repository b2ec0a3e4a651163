// The engine graph: one GStreamer pipeline that renders one file and is run, paused and stopped.
//
// The engine keeps the program's media vocabulary over GStreamer's; for a GStreamer reader:
//   engine graph  = the GstPipeline; filter (Filter) = a GstElement; pin (Pin) = a GstPad, input = sink pad,
//                   output = src pad; connect = gst_pad_link, disconnect = gst_pad_unlink.
//   render file   = a source and decodebin, each decoded pad linked to a fixed branch (video: queue,
//                   videoconvert, our YUV-to-BGR converter, a BGR capsfilter, the providers' filters, a sink;
//                   audio: audioconvert, audioresample, volume, audiopanorama, autoaudiosink). In front of the
//                   video queue, only where the stream needs them: deinterlace, videoflip, and the overlay of
//                   a subtitle track the container marks as default.
//   run / pause   = PLAYING / PAUSED; stop = PAUSED with the branches blocked and the position back at 0.
//   result code (HResult, ResultCodes.h) = a 32-bit code in place of a GError or a state-change return;
//                   negative is failure. An engine event (EngineEvent.h) = a bus message or a probe's report,
//                   queued for the main thread as a code and two parameters.
//   provider      = a component above the engine that adds its own filter (the tap, the renderer).
//   Connecting an output to an input that cannot take its raw format inserts a videoconvert or audioconvert
//   silently between them (Pin::Connect), named "Video Converter" or "Audio Converter".
#pragma once

#include "engine/events/EngineEvent.h"
#include "engine/graph/Filter.h"
#include "engine/GstPtr.h"
#include "engine/PadProbe.h"
#include "engine/results/ResultCodes.h"
#include "engine/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EngineMailbox;
struct RenderNotice;
struct RenderTally;

// How long a render waits for the file's streams unless told otherwise.
inline constexpr std::chrono::milliseconds kDefaultRenderBound{10000};

enum class GraphState { Stopped, Paused, Running };

class EngineGraph {
public:
    // Throws EDirectShowException when no pipeline can be made.
    static std::unique_ptr<EngineGraph> Create();
    // Takes the pipeline down and releases everything; no callback of the graph runs afterwards.
    ~EngineGraph();
    EngineGraph(const EngineGraph&) = delete;
    EngineGraph& operator=(const EngineGraph&) = delete;

    // Filters. The engine's own additions are named too ("Source", "Decoder", "Video Converter"...).
    HResult AddFilter(const Filter& filter, std::string_view name);
    HResult RemoveFilter(const Filter& filter);
    std::vector<Filter> Filters() const;  // in the order they were added
    HResult DisconnectAll(const Filter& filter);

    // Builds the graph for a file and returns once every stream is linked or has failed; the graph is
    // then stopped. One video and one audio stream are played, the others taken and discarded.
    // 0: rendered; VideoNotRendered or AudioNotRendered: that kind cannot be played; failure otherwise.
    HResult RenderFile(const std::string& utf8Path, std::chrono::milliseconds bound = kDefaultRenderBound);

    HResult Run();
    HResult Pause();
    HResult Stop();
    GraphState State() const { return state_; }

    // Volume 0..1 (up to 10 amplifies), balance -1 (left) .. 1 (right), playback rate (1 = normal).
    void ApplyAudioSettings(double volume = 1.0, double balance = 0.0, double rate = 1.0);

    // Engine events, delivered through the GLib default main context (the main thread).
    void SetEventsEnabled(bool enabled);
    void OnEventsWaiting(std::function<void()> handler);
    std::optional<EngineEvent> TakeEvent();

    GstElement* get() const { return pipeline_.get(); }

private:
    enum class AudioControl { None, Volume, Balance };  // which of our elements the audio settings reach
    struct FilterEntry {
        Filter filter;
        bool ownedByEngine;  // false: a provider's filter, added through AddFilter
        AudioControl control = AudioControl::None;
    };
    struct BranchHead {  // where a decoded stream enters its branch; blocked while stopped
        PadPtr pad;
        PadProbe block;
    };

    EngineGraph();
    HResult PrepareForRender();
    HResult AddOwnElement(const Filter& filter, std::string_view name, AudioControl control = AudioControl::None);
    HResult WaitForStreams(std::chrono::steady_clock::time_point deadline);
    // The first error the graph posted to the waiting render and no one has taken yet, if any.
    std::optional<HResult> ErrorPostedMeanwhile();
    HResult LinkOfferedStreams(std::vector<RenderNotice>& offered, RenderTally& tally);
    // Links the first candidate that takes a branch; returns its index in offered, or none.
    std::optional<std::size_t> LinkFirstOf(const std::vector<RenderNotice>& offered,
                                           const std::vector<std::size_t>& candidates, bool video);
    HResult TakeStream(GstPad* decoded);
    void AddUprightStep(GstPad* decoded);
    // The pad that the rest of the branch's head hangs on: the deinterlacer's output when it joined at once.
    PadPtr AddDeinterlaceStep(GstPad* decoded);
    // Draws the subtitle stream into the picture in front of the video branch's queue.
    HResult DrawSubtitles(GstPad* subtitle);
    // An animated GIF, which decodebin leaves undecoded: its first picture, decoded; nullptr otherwise.
    PadPtr AddStillPictureDecoder(GstPad* decoded, std::vector<Filter>& added);
    HResult LinkVideoStream(GstPad* decoded);
    HResult LinkAudioStream(GstPad* decoded);
    void WatchVideoSize(const Filter& renderer);
    void BlockBranches();
    void UnblockBranches();
    void ReleaseHeldStream(BranchHead& head);
    HResult ChangeState(GstState target);
    HResult LetStreamsFlow(GstState target, GraphState logical);
    void ForgetBranchesOf(const Filter& filter);
    void RemoveProbesOf(const Filter& filter);
    void ReleaseAll();

    ElementPtr pipeline_;
    std::shared_ptr<EngineMailbox> mailbox_;
    std::vector<FilterEntry> filters_;
    std::vector<BranchHead> branches_;
    std::vector<PadProbe> probes_;  // ours on someone else's pads, removed when we let go
    std::vector<UniqueFd> openedFiles_;
    std::vector<std::uint64_t> forcedTracks_;  // of the file being rendered, by track number
    GraphState state_ = GraphState::Stopped;
    double volume_ = 1.0;
    double balance_ = 0.0;
    double rate_ = 1.0;
};

}  // namespace engine
