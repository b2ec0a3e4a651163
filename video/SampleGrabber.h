// The frame tap: puts a frame-grabbing filter into every engine graph and hands each frame to its handler.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <optional>

#include "engine/elements/FrameGrabber.h"
#include "engine/MediaTypeRecord.h"
#include "engine/TestSeams.h"
#include "platform/Component.h"
#include "platform/Exception.h"
#include "playback/FilterProvider.h"
#include "playback/GraphAttachment.h"
#include "video/CopyFrameToPicture.h"

namespace platform {
class TPicture;
}
namespace playback {
class TFilterGraph;
}

namespace video {

// A frame on its way: sender, start time in seconds, the bytes (lent for the call) and their count.
using TOnBuffer = std::function<void(platform::TObject* sender, double SampleTime, void* pBuffer, int BufferLen)>;

// The engine offers no frame-grabbing filter.
class ESampleGrabberUnavailable : public platform::EComponentError {
public:
    explicit ESampleGrabberUnavailable(std::source_location where = std::source_location::current())
        : EComponentError("The SampleGrabber Filter is not available on this system.", where) {}
};

class TSampleGrabber : public platform::TComponent, public playback::IFilterProvider {
public:
    // Throws ESampleGrabberUnavailable when the engine cannot make the filter (or the seams hide it).
    explicit TSampleGrabber(platform::TComponent* owner, const engine::EngineSeams& seams = {});
    ~TSampleGrabber() override;

    bool SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) override;

    // The accepted media type; a change reaches the filter of the next activation.
    const engine::MediaTypeRecord& MediaType() const { return mediaType_; }

    void SetOnBuffer(TOnBuffer handler) { onBuffer_ = std::move(handler); }
    // Attaches to the media graph as a filter provider (what the layout's FilterGraph property does).
    void SetFilterGraph(playback::TFilterGraph* graph);

    // Turns one frame, laid out as the filter's current input says, into the picture's new bitmap.
    // The caller holds the picture's lock. False when the picture was left as it was.
    bool CopyFrameToPicture(platform::TPicture* picture, const void* buffer, int length);

    // The filter of the current engine graph, if any.
    std::optional<engine::FrameGrabber> Grabber() const;

    std::string ProviderName() const override { return Name(); }
    void FilterNotify(playback::FilterNotification notification, playback::TFilterGraph& graph) override;
    std::optional<engine::Filter> ProvidedFilter() const override;

private:
    // Streaming thread: one frame through the filter.
    void Notify(double startSeconds, const std::uint8_t* bytes, long length, const engine::MediaTypeRecord& type);
    void ReleaseFilter();
    std::optional<engine::FrameGrabber> MakeGrabber() const;

    const bool frameGrabberHidden_;
    playback::TGraphAttachment attachment_;
    engine::MediaTypeRecord mediaType_;
    TOnBuffer onBuffer_;
    std::mutex notificationLock_;
    // The frame whose notification runs now, and on which thread: a copy made from its handler reads the frame's
    // own type instead of asking the connection again.
    struct FrameInFlight {
        std::thread::id thread;
        const engine::MediaTypeRecord* type = nullptr;
    };
    FrameInFlight inFlight_;
    mutable std::mutex grabberLock_;
    std::optional<engine::FrameGrabber> grabber_;
    FrameCopier copier_;
};

}  // namespace video
