// The video renderer: a sink filter that draws into a native window the surface hands it.
#pragma once

#include "engine/graph/Filter.h"
#include "engine/graph/VideoSinkChoice.h"

#include <cstdint>
#include <optional>

namespace engine {

struct RenderCounts {
    std::uint64_t rendered = 0;
    std::uint64_t dropped = 0;
};

class VideoRenderer {
public:
    // A bin with one input pin "sink" and no output; nullopt when the sink's plug-ins are missing.
    static std::optional<VideoRenderer> Make(VideoSinkKind kind);
    // True for a filter that Make made (the overlay set-up looks for "the" renderer among many).
    static bool IsVideoRenderer(const Filter& filter);

    const Filter& AsFilter() const { return bin_; }
    VideoSinkKind Kind() const { return kind_; }

    // The native window (an X11 window id) the picture goes into; the sink's own input handling stays off.
    void SetWindow(std::uintptr_t windowId) const;
    // The window's size in device pixels. The X11 path scales every frame to exactly this size, and a still
    // picture (paused, or after the last frame) is drawn again at once at the new size; GL draws over the whole
    // window. Zero in either: the picture keeps its own size.
    void SetOutputSize(int width, int height) const;
    // Draws the last frame again (after the window was uncovered or resized while paused).
    void Expose() const;
    // After every stream's end: the stream's last frame at this size. The sink drops frames that come late, so
    // the one it drew last may be an earlier one, scaled for a size the window no longer has (a clip that turns
    // or changes size in its first frames, on a loaded machine).
    void ShowLastFrame(int width, int height) const;
    HResult Stop() const { return bin_.Stop(); }
    RenderCounts Counts() const;
    // One line of counts to stderr: for measuring, not for users.
    void ReportCounts() const;

private:
    VideoRenderer(Filter bin, Filter sink, std::optional<Filter> scale, std::optional<Filter> size, VideoSinkKind kind)
        : bin_(std::move(bin)), sink_(std::move(sink)), scale_(std::move(scale)), size_(std::move(size)), kind_(kind) {}

    // X11: no frame will come to show the new size, so the scaler's last frame goes to the sink at that size.
    void RedrawStillPicture(int width, int height) const;

    Filter bin_;
    Filter sink_;                  // the element with GstVideoOverlay
    std::optional<Filter> scale_;  // X11 on a display of other pixels than BGRx: our scaler, which keeps the last frame
    std::optional<Filter> size_;   // the same: the caps filter that fixes the scaled size
    VideoSinkKind kind_;
};

}  // namespace engine
