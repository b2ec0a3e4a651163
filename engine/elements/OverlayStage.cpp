/*
 * Builds a pass-through bin that watches the video format on its way to the renderer. A probe on
 * the inner input pad turns video caps into a NativeVideo, stores it, and passes it to the linked
 * report when it differs from the last one. That state sits in one Shared block held by the probe,
 * the bin and the OverlayStage handles, so a handle found again through Of sees what an earlier
 * one set. Colour controls go another way, straight to the element the output pin feeds.
 */
#include "engine/elements/OverlayStage.h"

#include "engine/PadProbe.h"

#include <gst/video/video-info.h>

#include <mutex>
#include <numeric>

namespace engine {

// The lock guards all the fields below it. The linked flag is kept apart from the report, so
// linking an empty function still occupies the stage though nothing gets called.
struct OverlayStage::Shared {
    mutable std::mutex lock;
    VideoReport videoReport;
    bool linked = false;
    std::uint32_t keyColour = kDefaultKeyColour;
    std::optional<NativeVideo> video;
};

namespace {

constexpr const char* kStageMark = "bivora-overlay-stage";

using SharedRef = std::shared_ptr<OverlayStage::Shared>;

// Streaming thread: every format that passes is the native video the surface letterboxes.
GstPadProbeReturn OnStageEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo format;
    // Caps that don't describe raw video leave the last known format in place.
    if (!caps || !gst_video_info_from_caps(&format, caps)) return GST_PAD_PROBE_OK;
    const NativeVideo video = NativeVideoOf(GST_VIDEO_INFO_WIDTH(&format), GST_VIDEO_INFO_HEIGHT(&format),
                                            GST_VIDEO_INFO_PAR_N(&format), GST_VIDEO_INFO_PAR_D(&format));
    auto& shared = **static_cast<SharedRef*>(data);
    std::lock_guard hold(shared.lock);
    // Caps also change for other reasons, such as a new frame rate; a report goes out only when
    // the size or the aspect ratio differs.
    const bool changed = !shared.video || shared.video->width != video.width || shared.video->height != video.height ||
                         shared.video->aspectX != video.aspectX || shared.video->aspectY != video.aspectY;
    shared.video = video;
    // The report runs with the lock held, which is what lets UnlinkReports wait for it. It must
    // not call the stage's methods that take this lock, or the thread would block on itself.
    if (changed && shared.linked && shared.videoReport) shared.videoReport(video);
    return GST_PAD_PROBE_OK;
}

}  // namespace

NativeVideo NativeVideoOf(int width, int height, int parN, int parD) {
    if (width <= 0 || height <= 0) return {width, height, 0, 0};
    if (parN <= 0 || parD <= 0) parN = parD = 1;  // a format without pixel shape has square pixels
    // Widened before multiplying, as the product may exceed int. For 720 x 576 with 16:15 pixels
    // this gives 11520:8640, and the common divisor 2880 reduces it to 4:3.
    std::int64_t x = std::int64_t(width) * parN;
    std::int64_t y = std::int64_t(height) * parD;
    const std::int64_t common = std::gcd(x, y);
    x /= common;
    y /= common;
    // Keep within int for the 64-bit rectangle rule: shrink both alike if ever needed.
    while (x > 0x7FFFFFFF || y > 0x7FFFFFFF) {
        // Rounding up keeps the smaller side from reaching 0, since 1 stays 1.
        x = (x + 1) / 2;
        y = (y + 1) / 2;
    }
    return {width, height, static_cast<int>(x), static_cast<int>(y)};
}

std::optional<OverlayStage> OverlayStage::Make() {
    GstElement* made = gst_bin_new(nullptr);
    auto pass = Filter::Make("identity", "Overlay Pass");
    if (!made || !pass) return std::nullopt;
    Filter bin = Filter::Adopt(made);
    g_object_set(pass->get(), "silent", TRUE, nullptr);
    gst_bin_add(GST_BIN(bin.get()), pass->get());
    PadPtr input(gst_element_get_static_pad(pass->get(), "sink"));
    PadPtr output(gst_element_get_static_pad(pass->get(), "src"));
    if (!gst_element_add_pad(bin.get(), gst_ghost_pad_new("Input0", input.get())) ||
        !gst_element_add_pad(bin.get(), gst_ghost_pad_new("Output", output.get())))
        return std::nullopt;

    auto shared = std::make_shared<Shared>();
    InstallForPadLifetime(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnStageEvent, new SharedRef(shared),
                          [](gpointer data) { delete static_cast<SharedRef*>(data); });
    // The bin carries its own reference to the state, freed with the bin. It serves both as the
    // mark by which Of knows a stage and as the way back to its state.
    g_object_set_data_full(G_OBJECT(bin.get()), kStageMark, new SharedRef(shared),
                           [](gpointer data) { delete static_cast<SharedRef*>(data); });
    return OverlayStage(bin, shared);
}

std::optional<OverlayStage> OverlayStage::Of(const Filter& filter) {
    if (!filter.get()) return std::nullopt;
    auto* shared = static_cast<SharedRef*>(g_object_get_data(G_OBJECT(filter.get()), kStageMark));
    if (!shared) return std::nullopt;
    return OverlayStage(filter, *shared);
}

std::optional<Pin> OverlayStage::FreeInput() const {
    for (auto& pin : bin_.Pins(PinDirection::Input))
        if (!pin.IsConnected()) return pin;
    return std::nullopt;
}

// A format that passed before linking is not replayed; it can be read through Video.
bool OverlayStage::LinkReports(VideoReport video) const {
    std::lock_guard hold(shared_->lock);
    if (shared_->linked) return false;
    shared_->videoReport = std::move(video);
    shared_->linked = true;
    return true;
}

void OverlayStage::UnlinkReports() const {
    VideoReport video;
    {
        // Taking the lock waits out a report already under way, and later caps find the stage
        // unlinked.
        std::lock_guard hold(shared_->lock);
        shared_->linked = false;
        video.swap(shared_->videoReport);
    }
    // The report's captures go outside the lock: they may own what a report would touch.
}

bool OverlayStage::ReportsLinked() const {
    std::lock_guard hold(shared_->lock);
    return shared_->linked;
}

std::uint32_t OverlayStage::KeyColour() const {
    std::lock_guard hold(shared_->lock);
    return shared_->keyColour;
}

std::optional<NativeVideo> OverlayStage::Video() const {
    std::lock_guard hold(shared_->lock);
    return shared_->video;
}

// Looked up afresh at each call, so a renderer connected later is found; null while nothing is
// connected.
ElementPtr OverlayStage::OutputElement() const {
    auto output = Output();
    if (!output) return nullptr;
    auto peer = output->ConnectedTo();
    if (!peer) return nullptr;
    // The peer may be a ghost pad of a bin: its parent is the output filter either way.
    return ElementPtr(gst_pad_get_parent_element(peer->get()));
}

std::optional<ColorControls> OverlayStage::ReadColorControls() const {
    ElementPtr output = OutputElement();
    return ReadColorBalance(output.get());
}

bool OverlayStage::WriteColorControls(const ColorControls& controls) const {
    ElementPtr output = OutputElement();
    return WriteColorBalance(output.get(), controls);
}

}  // namespace engine
