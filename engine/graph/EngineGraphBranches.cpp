// The branch of each decoded stream: video to BGR through the providers' filters, audio to the sound card.
#include "engine/graph/EngineGraph.h"

#include "engine/events/EngineMailbox.h"
#include "pixels/UsableCores.h"
#include "engine/elements/YuvToBgrElement.h"
#include "engine/graph/SoundPeriods.h"

#include <algorithm>

namespace engine {

namespace {

constexpr unsigned kMaxConverterThreads = 4;
// Enough to ride out one late frame behind the decoder; each is a whole decoded picture held in memory.
constexpr guint kDecodedQueueFrames = 3;

bool AcceptsVideo(const Filter& filter) {
    CapsPtr wanted(gst_caps_from_string("video/x-raw,format=BGR"));
    for (const auto& pin : filter.Pins(PinDirection::Input)) {
        CapsPtr accepted(gst_pad_query_caps(pin.get(), nullptr));
        if (accepted && gst_caps_can_intersect(accepted.get(), wanted.get())) return true;
    }
    return false;
}

std::optional<Pin> FreeInput(const Filter& filter) {
    for (auto& pin : filter.Pins(PinDirection::Input))
        if (!pin.IsConnected()) return pin;
    return std::nullopt;
}

std::optional<Pin> FreeOutput(const Filter& filter) {
    for (auto& pin : filter.Pins(PinDirection::Output))
        if (!pin.IsConnected()) return pin;
    return std::nullopt;
}

struct VideoSizeWatch {
    std::shared_ptr<EngineMailbox> mailbox;
    gint width = 0;
    gint height = 0;
};

// Streaming thread: a new format at the renderer's input is the video-size event when the size changed.
GstPadProbeReturn OnRendererEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    gint width = 0, height = 0;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    if (!gst_structure_get_int(format, "width", &width) || !gst_structure_get_int(format, "height", &height))
        return GST_PAD_PROBE_OK;
    auto& watch = *static_cast<VideoSizeWatch*>(data);
    if (width == watch.width && height == watch.height) return GST_PAD_PROBE_OK;
    watch.width = width;
    watch.height = height;
    watch.mailbox->PostEvent({event_code::VideoSizeChanged, static_cast<std::intptr_t>(width | (height << 16)), 0});
    return GST_PAD_PROBE_OK;
}

// The decoder's allocation question is answered here: frames described by a video meta, in a pool of its own.
// Decoding into a pool offered from below, libav's decoders deep-copied each frame on its way out into fresh
// memory (theirs stays mapped for writing while libav holds it as a reference, so it cannot be shared): 16 MB
// of such copies in flight at 1080p. In its own pool the decoder copies once too, for the same CPU, but into
// buffers of that pool, which come back to it.
GstPadProbeReturn OnAllocationQuestion(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_ALLOCATION) return GST_PAD_PROBE_OK;
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return GST_PAD_PROBE_HANDLED;
}

}  // namespace

HResult EngineGraph::LinkVideoStream(GstPad* decoded) {
    // The decoder's thread only decodes: the conversion, the tap and the renderer's wait run behind a short queue,
    // so a slow frame there does not hold the next decode back.
    auto decodedQueue = Filter::Make("queue");
    // YUV that libyuv has kernels for (8 to 16 bits) goes to BGR through our own converter; videoconvert passes
    // such frames through untouched and brings any other format (the converter's template names them) to one.
    auto otherFormats = Filter::Make("videoconvert");
    RegisterYuvToBgrElement();
    auto converter = Filter::Make(kYuvToBgrFactory);
    auto format = Filter::Make("capsfilter");
    if (!decodedQueue || !otherFormats || !converter || !format) return result::ComponentMissing;
    g_object_set(decodedQueue->get(), "max-size-buffers", kDecodedQueueFrames, "max-size-bytes", 0u, "max-size-time",
                 guint64(0), nullptr);
    // A frame that reached it is decoded already: dropping it late saves little and costs both windows that frame.
    // The decoder's own QoS is the one that saves work when the machine falls behind.
    const unsigned threads = std::min(pixels::UsableCores(), kMaxConverterThreads);
    g_object_set(otherFormats->get(), "n-threads", threads, "qos", FALSE, nullptr);
    CapsPtr bgr(gst_caps_from_string("video/x-raw,format=BGR"));
    g_object_set(format->get(), "caps", bgr.get(), nullptr);

    // The providers' filters come first: pass-throughs in the order added, then one sink.
    std::vector<Filter> chain;
    std::optional<Filter> renderer;
    for (const auto& entry : filters_) {
        if (entry.ownedByEngine || entry.filter.IsConnected() || !AcceptsVideo(entry.filter)) continue;
        if (entry.filter.HasOutputPins())
            chain.push_back(entry.filter);
        else if (!renderer)
            renderer = entry.filter;
    }
    const bool ownRenderer = !renderer;
    if (ownRenderer) {
        renderer = Filter::Make("fakesink");
        if (!renderer) return result::ComponentMissing;
        g_object_set(renderer->get(), "sync", TRUE, nullptr);
        AddOwnElement(*renderer, "Video Renderer");
    }
    AddOwnElement(*decodedQueue, "Video Decoded Queue");
    AddOwnElement(*otherFormats, "Video Other Formats");
    AddOwnElement(*converter, "Video Converter");
    AddOwnElement(*format, "Video Format");

    std::vector<Filter> path{*decodedQueue, *otherFormats, *converter, *format};
    path.insert(path.end(), chain.begin(), chain.end());
    path.push_back(*renderer);

    HResult answer = Pin(decoded).Connect(*FreeInput(*decodedQueue));
    for (std::size_t i = 0; Succeeded(answer) && i + 1 < path.size(); ++i) {
        auto output = FreeOutput(path[i]);
        auto input = FreeInput(path[i + 1]);
        answer = output && input ? output->Connect(*input) : result::CannotConnect;
    }
    if (Failed(answer)) return answer;

    WatchVideoSize(*renderer);
    PadPtr queueInput(gst_element_get_static_pad(decodedQueue->get(), "sink"));
    probes_.push_back(PadProbe::Install(queueInput.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &OnAllocationQuestion));
    // Downstream first, so that no element pushes into one that is not ready yet.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        gst_element_set_locked_state(it->get(), FALSE);
        gst_element_sync_state_with_parent(it->get());
    }
    return result::Ok;
}

HResult EngineGraph::LinkAudioStream(GstPad* decoded) {
    struct Stage {
        const char* factory;
        const char* name;
        AudioControl control;
    };
    const Stage stages[] = {{"audioconvert", "Audio Converter", AudioControl::None},
                            {"audioresample", "Audio Resampler", AudioControl::None},
                            {"volume", "Volume", AudioControl::Volume},
                            {"audiopanorama", "Balance", AudioControl::Balance},
                            {"autoaudiosink", "Audio Renderer", AudioControl::None}};
    std::vector<Filter> path;
    for (const auto& [factory, name, control] : stages) {
        auto stage = Filter::Make(factory);
        if (!stage) return result::ComponentMissing;
        AddOwnElement(*stage, name, control);
        path.push_back(*stage);
    }
    LengthenSoundPeriods(path.back().get());
    HResult answer = Pin(decoded).Connect(*FreeInput(path.front()));
    for (std::size_t i = 0; Succeeded(answer) && i + 1 < path.size(); ++i)
        answer = gst_element_link(path[i].get(), path[i + 1].get()) ? result::Ok : result::CannotConnect;
    if (Failed(answer)) return answer;
    for (auto it = path.rbegin(); it != path.rend(); ++it) gst_element_sync_state_with_parent(it->get());
    return result::Ok;
}

void EngineGraph::WatchVideoSize(const Filter& renderer) {
    auto input = renderer.Pins(PinDirection::Input);
    if (input.empty()) return;
    auto* watch = new VideoSizeWatch{mailbox_};
    probes_.push_back(PadProbe::Install(input.front().get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnRendererEvent,
                                        watch, [](gpointer data) { delete static_cast<VideoSizeWatch*>(data); }));
}

void EngineGraph::ApplyAudioSettings(double volume, double balance, double rate) {
    volume_ = volume;
    balance_ = balance;
    rate_ = rate;
    for (const auto& entry : filters_) {
        if (entry.control == AudioControl::Volume)
            g_object_set(entry.filter.get(), "volume", std::clamp(volume, 0.0, 10.0), nullptr);
        if (entry.control == AudioControl::Balance)
            g_object_set(entry.filter.get(), "panorama", static_cast<gfloat>(std::clamp(balance, -1.0, 1.0)), nullptr);
    }
    // Only a rate other than normal needs a seek; the answer is of no interest to anyone.
    if (rate != 1.0 && rate > 0.0 && !branches_.empty())
        gst_element_seek(pipeline_.get(), rate, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_NONE, 0,
                         GST_SEEK_TYPE_NONE, 0);
}

}  // namespace engine
