// The head of the video branch: the picture turned upright as the container's orientation tag says.
#include "engine/graph/EngineGraph.h"
#include "engine/graph/PadSplice.h"

#include "engine/decoding/ColorimetryPin.h"

#include <gst/video/videoorientation.h>

namespace engine {

namespace {

// Read and written by the stream's thread only.
struct UprightSwitch {
    ElementPtr flip;
    bool joined = false;
    bool tagsHeldRead = false;  // the tags on the pad before the first frame
};

// Streaming thread: the first tag that says the picture is turned puts the turning step between the stream and
// the branch. The step cannot simply stay in the path: videoflip copies every frame even when it has nothing to turn.
void JoinIfTurned(GstPad* decoded, UprightSwitch& upright, GstEvent* tagEvent) {
    GstTagList* tags = nullptr;
    gst_event_parse_tag(tagEvent, &tags);
    GstVideoOrientationMethod method = GST_VIDEO_ORIENTATION_IDENTITY;
    if (!gst_video_orientation_from_tag(tags, &method) || method == GST_VIDEO_ORIENTATION_IDENTITY) return;
    if (!gst_pad_is_linked(decoded)) return;
    upright.joined = true;
    // The tag's own turn, not "auto": this tag reaches the step before the stream's format does.
    g_object_set(upright.flip.get(), "video-direction", method, nullptr);
    gst_element_sync_state_with_parent(upright.flip.get());
    // Failing, the picture shows turned rather than not at all.
    SpliceAfter(decoded, upright.flip.get());
}

// The tags normally come with the first decoded frame, after the branch is linked; on a loaded machine they can
// pass before this probe is on the pad, so the first frame also reads the tags the pad already holds.
GstPadProbeReturn OnStreamData(GstPad* decoded, GstPadProbeInfo* info, gpointer data) {
    auto& upright = *static_cast<UprightSwitch*>(data);
    if (upright.joined) return GST_PAD_PROBE_OK;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        if (upright.tagsHeldRead) return GST_PAD_PROBE_OK;
        upright.tagsHeldRead = true;
        for (guint index = 0; !upright.joined; ++index) {
            GstEvent* held = gst_pad_get_sticky_event(decoded, GST_EVENT_TAG, index);
            if (!held) break;
            JoinIfTurned(decoded, upright, held);
            gst_event_unref(held);
        }
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) JoinIfTurned(decoded, upright, event);
    return GST_PAD_PROBE_OK;
}

}  // namespace

// Before the conversion and the frame tap, so that both windows and the letterbox see the picture
// upright. Formats it cannot turn (a few 8-bit 4:2:2 and semi-planar high-depth ones) go on without it.
// The colour description is pinned in front of it: the turn changes the size, not the colours.
void EngineGraph::AddUprightStep(GstPad* decoded) {
    probes_.push_back(PinColorimetry(decoded));
    auto flip = Filter::Make("videoflip");
    if (!flip) return;
    PadPtr input(gst_element_get_static_pad(flip->get(), "sink"));
    CapsPtr offered(gst_pad_get_current_caps(decoded));
    if (!offered) offered.reset(gst_pad_query_caps(decoded, nullptr));
    CapsPtr accepted(gst_pad_query_caps(input.get(), nullptr));
    if (!offered || !accepted || !gst_caps_can_intersect(offered.get(), accepted.get())) return;
    AddOwnElement(*flip, "Video Rotation");
    auto* upright = new UprightSwitch{ShareObject(flip->get())};
    probes_.push_back(
        PadProbe::Install(decoded, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                          &OnStreamData, upright, [](gpointer data) { delete static_cast<UprightSwitch*>(data); }));
}

}  // namespace engine
