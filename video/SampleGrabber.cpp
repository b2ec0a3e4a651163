#include "video/SampleGrabber.h"

#include "platform/LayoutBinder.h"
#include "playback/FilterGraph.h"
#include "video/MediaType.h"

namespace video {

TSampleGrabber::TSampleGrabber(platform::TComponent* owner, const engine::EngineSeams& seams)
    : TComponent(owner), frameGrabberHidden_(seams.frameGrabberHidden) {
    // Make one and let it go: only to learn that the engine offers the filter at all.
    if (!MakeGrabber()) throw ESampleGrabberUnavailable();
}

std::optional<engine::FrameGrabber> TSampleGrabber::MakeGrabber() const {
    if (frameGrabberHidden_) return std::nullopt;
    return engine::FrameGrabber::Make();
}

TSampleGrabber::~TSampleGrabber() {
    // First the filter stops (waiting for a frame under way), then it leaves the engine graph.
    ReleaseFilter();
    attachment_.Release();
}

bool TSampleGrabber::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) {
    if (property.name == "OnBuffer") {
        // Frame rate, off the main thread: not traced.
        onBuffer_ = binder.Handler<TOnBuffer>(property, false);
    } else if (property.name == "FilterGraph") {
        binder.Reference<playback::TFilterGraph>(property,
                                                 [this](playback::TFilterGraph& graph) { SetFilterGraph(&graph); });
    } else if (property.name == "MediaType.data") {
        if (property.value.kind != platform::LayoutValue::Kind::Binary)
            throw platform::ELayoutError("layout line " + std::to_string(property.line) +
                                         ": MediaType.data needs binary data");
        mediaType_ = ReadMediaTypeData(property.value.bytes);
    } else {
        return TComponent::SetProperty(property, binder);
    }
    return true;
}

void TSampleGrabber::SetFilterGraph(playback::TFilterGraph* graph) {
    if (graph == attachment_.Graph()) return;
    ReleaseFilter();
    if (graph)
        attachment_.Attach(*graph, this, nullptr);
    else
        attachment_.Release();
}

std::optional<engine::FrameGrabber> TSampleGrabber::Grabber() const {
    std::lock_guard hold(grabberLock_);
    return grabber_;
}

std::optional<engine::Filter> TSampleGrabber::ProvidedFilter() const {
    auto grabber = Grabber();
    if (!grabber) return std::nullopt;
    return grabber->AsFilter();
}

void TSampleGrabber::FilterNotify(playback::FilterNotification notification, playback::TFilterGraph&) {
    using playback::FilterNotification;
    switch (notification) {
        case FilterNotification::Adding: {
            auto made = MakeGrabber();
            if (!made) throw ESampleGrabberUnavailable();
            std::lock_guard hold(grabberLock_);
            grabber_ = std::move(made);
            break;
        }
        case FilterNotification::Added:
            if (auto grabber = Grabber()) {
                grabber->SetAcceptedType(mediaType_);
                grabber->SetRetainLatest(true);
                grabber->SetOneShot(false);
                grabber->SetBufferCallback(
                    [this](double start, const std::uint8_t* bytes, long length, const engine::MediaTypeRecord& type) {
                        Notify(start, bytes, length, type);
                    });
            }
            break;
        case FilterNotification::Removing:
            if (auto grabber = Grabber()) {
                // Stopping waits for a frame still in the filter, so no call runs past this point.
                grabber->AsFilter().Stop();
                for (const auto& pin : grabber->AsFilter().Pins()) pin.Disconnect();
            }
            break;
        case FilterNotification::Removed:
            ReleaseFilter();
            break;
    }
}

void TSampleGrabber::ReleaseFilter() {
    auto grabber = Grabber();
    if (!grabber) return;
    grabber->AsFilter().Stop();
    grabber->SetBufferCallback({});
    grabber->SetRetainLatest(false);
    std::lock_guard hold(grabberLock_);
    grabber_.reset();
}

void TSampleGrabber::Notify(double startSeconds, const std::uint8_t* bytes, long length,
                            const engine::MediaTypeRecord& type) {
    if (!onBuffer_) return;
    std::lock_guard hold(notificationLock_);
    inFlight_ = {std::this_thread::get_id(), &type};
    struct Landed {
        FrameInFlight& inFlight;
        ~Landed() { inFlight = {}; }
    } landed{inFlight_};
    // The handler may only read the bytes; the type says void* because the event is declared so.
    onBuffer_(this, startSeconds, const_cast<std::uint8_t*>(bytes), static_cast<int>(length));
}

bool TSampleGrabber::CopyFrameToPicture(platform::TPicture* picture, const void* buffer, int length) {
    // The frame's own type inside its notification (the size may change within a stream); asked of the connection
    // only outside one.
    return copier_.Copy(
        [this]() -> std::optional<engine::MediaTypeRecord> {
            if (inFlight_.type && inFlight_.thread == std::this_thread::get_id()) return *inFlight_.type;
            auto grabber = Grabber();
            return grabber ? grabber->ConnectedType() : std::nullopt;
        },
        picture, buffer, length);
}

}  // namespace video
