// What the surface does on the media graph's notifications and engine events.
#include "video/VideoWindow.h"

#include "platform/NativeChild.h"
#include "playback/FilterGraph.h"
#include "video/SurfaceWidget.h"

namespace video {

void TDSVideoWindowEx2::FilterNotify(playback::FilterNotification notification, playback::TFilterGraph& graph) {
    using playback::FilterNotification;
    switch (notification) {
        case FilterNotification::Adding:
            setUpDone_ = false;
            MakeRenderer();
            break;
        case FilterNotification::Added:
            TakeRendererWindow();
            break;
        case FilterNotification::Removing:
            ReleaseOverlay(graph);
            break;
        case FilterNotification::Removed:
            setUpDone_ = false;
            DropRenderer();
            surface_->update();
            break;
    }
}

void TDSVideoWindowEx2::ControlNotify(playback::ControlNotification notification, playback::TFilterGraph& graph) {
    using playback::ControlNotification;
    switch (notification) {
        case ControlNotification::FileRendered:
            SetUpOverlay(graph);
            break;
        case ControlNotification::Run:
        case ControlNotification::Pause:
            if (!setUpDone_) SetUpOverlay(graph);
            // Before the engine acts: the picture area is ready just before the picture starts.
            if (overlayPresentation_)
                ShowVideo(true);
            else if (!rendererWindowShown_) {
                rendererWindowShown_ = true;
                PlaceRendererWindow();
            }
            HoldScreenSaver(notification == ControlNotification::Run && renderer_ &&
                            renderer_->AsFilter().IsConnected());
            break;
        case ControlNotification::Stop:
            // The renderer's counts start again at the stop's flush: take them while they still count.
            if (renderer_ && seams_.reportRenderCounts) renderer_->ReportCounts();
            if (!setUpDone_) SetUpOverlay(graph);
            if (overlayPresentation_) ShowVideo(false);
            HoldScreenSaver(false);
            break;
        case ControlNotification::FileRendering:
        case ControlNotification::ActivationChanged:
            break;
    }
}

void TDSVideoWindowEx2::GraphEvent(const engine::EngineEvent& event, playback::TFilterGraph&) {
    if (event.code == engine::event_code::PaletteChanged) {
        PlaceRendererWindow();
    } else if (event.code == engine::event_code::Complete) {
        if (renderer_ && rendererWindow_ && rendererWindow_->isVisible())
            renderer_->ShowLastFrame(outputSize_.width(), outputSize_.height());
    } else if (event.code == engine::event_code::ClockChanged) {
        if (overlayPresentation_ && overlayStage_) {
            if (rendererWindow_) rendererWindow_->raise();
            // The stage always keeps the picture's aspect ratio (the surface letterboxes it): no mode to set again.
            keyColour_ = overlayStage_->KeyColour();
            surface_->update();
        }
        // The whole frame, no zoom: the renderer's window is fitted again (nothing here ever crops).
        PlaceRendererWindow();
    }
}

}  // namespace video
