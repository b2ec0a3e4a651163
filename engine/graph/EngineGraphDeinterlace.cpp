// The head of the video branch: interlaced pictures woven back into whole frames before the frame tap.
#include "engine/graph/EngineGraph.h"
#include "engine/graph/DeinterlacedFrameTimes.h"
#include "engine/graph/PadSplice.h"

#include <string_view>

namespace engine {

namespace {

// Read and written by the stream's thread only, once the branch is linked.
struct DeinterlaceSwitch {
    ElementPtr deinterlacer;
    bool joined = false;
};

// Interleaved or mixed fields; "alternate" fields are separate buffers, which the deinterlacer cannot take.
bool CarriesFields(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
    const char* mode = gst_structure_get_string(gst_caps_get_structure(caps, 0), "interlace-mode");
    return mode && (std::string_view(mode) == "interleaved" || std::string_view(mode) == "mixed");
}

bool Join(DeinterlaceSwitch& step, GstPad* decoded, GstCaps* caps) {
    if (step.joined || !CarriesFields(caps)) return false;
    PadPtr input(gst_element_get_static_pad(step.deinterlacer.get(), "sink"));
    if (!gst_pad_query_accept_caps(input.get(), caps)) return false;  // 10-bit and a few more go on combed
    gst_element_sync_state_with_parent(step.deinterlacer.get());
    step.joined = SpliceAfter(decoded, step.deinterlacer.get());
    return step.joined;
}

// Streaming thread: a stream that turns interlaced after its first frames (a broadcast switching programmes)
// gets the step then. Once in, it stays: with progressive caps it passes frames on untouched.
GstPadProbeReturn OnStreamFormat(GstPad* decoded, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    Join(*static_cast<DeinterlaceSwitch*>(data), decoded, caps);
    return GST_PAD_PROBE_OK;
}

}  // namespace

// Only an interlaced stream passes the deinterlacer: it costs a copy of every frame. One frame out per frame in
// (the top field's time), so the tap and the mirror do the work of the file's frame rate, not its field rate:
// every field would double the conversion to BGR and the mirror's copy for motion only the main window could
// show. yadif, of the deinterlacer's methods the one that keeps still parts sharp without combing moving ones,
// costs about 5 ms of one core per 1080i frame here (decoding the same frames, 31 ms on two cores); greedyh
// costs 8 ms, all fields 13 ms and twice the frames. The whole player on two cores went from 0.35 to 0.41
// CPU-seconds per second of 1080i25 with it, every frame shown in both windows (bench/peers).
PadPtr EngineGraph::AddDeinterlaceStep(GstPad* decoded) {
    auto made = Filter::Make("deinterlace");
    if (!made) return ShareObject(decoded);
    gst_util_set_object_arg(G_OBJECT(made->get()), "method", "yadif");
    gst_util_set_object_arg(G_OBJECT(made->get()), "fields", "top");
    AddOwnElement(*made, "Video Deinterlacer");
    KeepDeinterlacedFrameTimes(made->get());
    auto* step = new DeinterlaceSwitch{ShareObject(made->get())};
    CapsPtr caps(gst_pad_get_current_caps(decoded));
    const bool joinedNow = Join(*step, decoded, caps.get());
    probes_.push_back(PadProbe::Install(decoded, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnStreamFormat, step,
                                        [](gpointer data) { delete static_cast<DeinterlaceSwitch*>(data); }));
    return joinedNow ? PadPtr(gst_element_get_static_pad(made->get(), "src")) : ShareObject(decoded);
}

}  // namespace engine
