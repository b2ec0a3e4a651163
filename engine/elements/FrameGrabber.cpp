/*
 * Gives the engine a handle on one grabber element, whose settings the streaming thread consults
 * as frames pass. The methods that read or change those settings do so under the settings' mutex,
 * so they can be called while frames flow. ConnectedType goes to the sink pad's own caps instead.
 */
#include "engine/elements/FrameGrabber.h"

#include "engine/elements/FrameGrabberElement.h"

namespace engine {

namespace {

// 100 ns units, as the VideoInfo block counts a frame's duration; 0 when the rate is unknown.
std::uint64_t FrameDuration(const GstVideoInfo& info) {
    if (GST_VIDEO_INFO_FPS_N(&info) <= 0 || GST_VIDEO_INFO_FPS_D(&info) <= 0) return 0;
    // The frame rate turned upside down: 25/1 gives 400000, and 30000/1001 gives 333666, the
    // fraction dropped.
    return gst_util_uint64_scale(10000000, GST_VIDEO_INFO_FPS_D(&info), GST_VIDEO_INFO_FPS_N(&info));
}

}  // namespace

MediaTypeRecord TypeOfFrames(const GstVideoInfo& info) {
    return Rgb24VideoType(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                          GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), FrameDuration(info));
}

std::optional<FrameGrabber> FrameGrabber::Make() {
    RegisterFrameGrabberElement();
    auto filter = Filter::Make(kFactoryName);
    if (!filter) return std::nullopt;
    return FrameGrabber(std::move(*filter));
}

std::optional<FrameGrabber> FrameGrabber::Of(const Filter& filter) {
    // SettingsOf casts without checking, so a handle must hold a grabber element; null and other
    // elements stop here.
    if (!IsFrameGrabberElement(filter.get())) return std::nullopt;
    return FrameGrabber(filter);
}

void FrameGrabber::SetAcceptedType(const MediaTypeRecord& accepted) const {
    auto& settings = SettingsOf(filter_.get());
    std::lock_guard lock(settings.mutex);
    settings.accepted = accepted;
}

MediaTypeRecord FrameGrabber::AcceptedType() const {
    auto& settings = SettingsOf(filter_.get());
    std::lock_guard lock(settings.mutex);
    return settings.accepted;
}

void FrameGrabber::SetRetainLatest(bool retain) const {
    auto& settings = SettingsOf(filter_.get());
    std::lock_guard lock(settings.mutex);
    settings.retainLatest = retain;
    if (!retain) settings.retained.reset();
}

void FrameGrabber::SetOneShot(bool oneShot) const {
    auto& settings = SettingsOf(filter_.get());
    std::lock_guard lock(settings.mutex);
    settings.oneShot = oneShot;
    // Setting one-shot mode again re-arms it: one more frame may pass before the element answers
    // end of stream.
    settings.oneShotDone = false;
}

void FrameGrabber::SetBufferCallback(FrameCallback callback) const {
    // An empty function becomes a null pointer, which the streaming thread takes as nothing to
    // call. That thread copies the pointer under the mutex and calls without it, so a callback
    // replaced meanwhile lives until its call ends.
    auto shared = callback ? std::make_shared<const FrameCallback>(std::move(callback)) : nullptr;
    auto& settings = SettingsOf(filter_.get());
    std::lock_guard lock(settings.mutex);
    settings.callback = std::move(shared);
}

std::optional<MediaTypeRecord> FrameGrabber::ConnectedType() const {
    PadPtr input(gst_element_get_static_pad(filter_.get(), "sink"));
    if (!input || !gst_pad_is_linked(input.get())) return std::nullopt;
    CapsPtr caps(gst_pad_get_current_caps(input.get()));
    GstVideoInfo info;
    // A linked pad has no caps before a format is negotiated, so a fresh link can still give
    // nullopt.
    if (!caps || !gst_video_info_from_caps(&info, caps.get())) return std::nullopt;
    return TypeOfFrames(info);
}

std::size_t FrameGrabber::RetainedFrameSize() const {
    auto& settings = SettingsOf(filter_.get());
    std::lock_guard lock(settings.mutex);
    return settings.retained ? gst_buffer_get_size(settings.retained.get()) : 0;
}

}  // namespace engine
