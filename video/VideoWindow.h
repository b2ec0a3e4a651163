// The video surface of the main window: the letterboxed picture, black wherever there is none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/elements/OverlayStage.h"
#include "engine/TestSeams.h"
#include "engine/elements/VideoRenderer.h"
#include <QRect>
#include <QSize>

#include "platform/Control.h"
#include "platform/GlRenderer.h"
#include "platform/ScreenSaver.h"
#include "playback/ControlListener.h"
#include "playback/FilterProvider.h"
#include "playback/GraphAttachment.h"
#include "video/ColorControl.h"
#include "video/Letterbox.h"

namespace platform {
class TNativeChild;
}

namespace video {

class TSurfaceWidget;

using TOverlayVisibleEvent = std::function<void(platform::TObject* sender, bool visible)>;

enum class TRatioModes { rmStretched, rmLetterBox, rmCrop };

class TDSVideoWindowEx2 : public platform::TControl,
                          public playback::IFilterProvider,
                          public playback::IControlListener {
public:
    explicit TDSVideoWindowEx2(platform::TComponent* owner, const engine::EngineSeams& seams = {});
    ~TDSVideoWindowEx2() override;

    bool SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) override;
    void Loaded() override;

    std::string ProviderName() const override { return Name(); }
    void FilterNotify(playback::FilterNotification notification, playback::TFilterGraph& graph) override;
    std::optional<engine::Filter> ProvidedFilter() const override;
    void ControlNotify(playback::ControlNotification notification, playback::TFilterGraph& graph) override;
    void GraphEvent(const engine::EngineEvent& event, playback::TFilterGraph& graph) override;

    // Where the picture goes, in the surface's client pixels; none without a linked overlay stage.
    std::optional<VideoRectangle> CurrentVideoRectangle() const;
    // Where the renderer's window goes in overlay presentation: the video rectangle, centred in
    // device pixels on a scaled screen.
    std::optional<QRect> PlacedVideoArea() const;
    const TColorControl& ColorControl() const { return colorControl_; }

private:
    void SetUpOverlay(playback::TFilterGraph& graph);
    void ReleaseOverlay(playback::TFilterGraph& graph);
    void DropRenderer();
    void MakeRenderer();
    void TakeRendererWindow();
    void ShowVideo(bool shown);
    void PlaceRendererWindow();
    void NativeVideoChanged(std::uint64_t activation);
    void HoldScreenSaver(bool videoRuns);

    const engine::EngineSeams seams_;
    TSurfaceWidget* surface_;
    playback::TGraphAttachment attachment_;
    TColorControl colorControl_;
    engine::ColorControls outputDefaults_;  // what the output reported at the last set-up
    TRatioModes aspectRatio_ = TRatioModes::rmLetterBox;
    bool noScreenSaver_ = false;

    platform::GlRendererProbe glProbe_;              // started at load, so its answer is there by the first video
    std::optional<engine::VideoSinkKind> sinkKind_;  // chosen at the first activation, then kept
    std::optional<engine::VideoRenderer> renderer_;
    std::unique_ptr<platform::TNativeChild> rendererWindow_;
    std::optional<engine::OverlayStage> overlayStage_;
    std::optional<engine::Filter> setUpRenderer_;  // the renderer the last set-up worked with
    std::uint32_t keyColour_ = engine::kDefaultKeyColour;
    std::uint64_t activation_ = 0;  // reports of an earlier activation are late: dropped

    bool setUpDone_ = false;
    bool overlayPresentation_ = false;
    bool videoShown_ = false;
    bool rendererWindowShown_ = false;
    QSize outputSize_;  // what the renderer was last told to draw at  // window presentation: since the first pause or
                        // run
    platform::TScreenSaverInhibitor screenSaver_;
};

}  // namespace video
