// The overlay set-up and its release, and the renderer with its window per activation.
#include "video/VideoWindow.h"

#include <QMetaObject>
#include <QPointer>

#include "engine/graph/OverlayStageInsertion.h"
#include "engine/graph/VideoSinkChoice.h"
#include "platform/NativeChild.h"
#include "playback/FilterGraph.h"
#include "video/SurfaceWidget.h"

namespace video {

namespace {

// The last of the graph's filters that passes the test ("the last one listed counts").
template <typename Test>
std::optional<engine::Filter> LastFilter(const engine::EngineGraph& graph, Test test) {
    std::optional<engine::Filter> found;
    for (const auto& filter : graph.Filters())
        if (test(filter)) found = filter;
    return found;
}

// An overlay stage already there is used as it is only when it sits between a source and the renderer.
bool FeedsRenderer(const engine::OverlayStage& stage, const engine::Filter& renderer) {
    bool inputConnected = false;
    for (const auto& pin : stage.AsFilter().Pins(engine::PinDirection::Input))
        inputConnected = inputConnected || pin.IsConnected();
    const auto output = stage.Output();
    const auto fed = output ? output->ConnectedTo() : std::nullopt;
    const auto owner = fed ? fed->Owner() : std::nullopt;
    return inputConnected && owner && *owner == renderer;
}

}  // namespace

void TDSVideoWindowEx2::MakeRenderer() {
    ++activation_;
    if (!sinkKind_)
        sinkKind_ = engine::ChooseVideoSinkForDisplay(seams_.forcedVideoSink, [this] { return glProbe_.Name(); });
    renderer_ = engine::VideoRenderer::Make(*sinkKind_);
    if (!renderer_ && *sinkKind_ == engine::VideoSinkKind::Gl) {
        sinkKind_ = engine::VideoSinkKind::X11;
        renderer_ = engine::VideoRenderer::Make(*sinkKind_);
    }
    outputSize_ = QSize();
}

void TDSVideoWindowEx2::TakeRendererWindow() {
    if (!renderer_) return;
    // Hidden until there is a picture to show; the surface's black lies beneath it.
    rendererWindow_ = std::make_unique<platform::TNativeChild>(*surface_, [this] {
        if (renderer_) renderer_->Expose();
    });
    rendererWindow_->setGeometry(surface_->rect());
    rendererWindow_->hide();
    renderer_->SetWindow(rendererWindow_->NativeId());
    rendererWindowShown_ = false;
    PlaceRendererWindow();
}

void TDSVideoWindowEx2::DropRenderer() {
    if (overlayStage_) overlayStage_->UnlinkReports();
    overlayStage_.reset();
    setUpRenderer_.reset();
    if (renderer_) renderer_->Stop();
    renderer_.reset();
    rendererWindow_.reset();
    rendererWindowShown_ = false;
    HoldScreenSaver(false);
}

void TDSVideoWindowEx2::SetUpOverlay(playback::TFilterGraph& graph) {
    setUpDone_ = true;
    bool succeeded = false;
    engine::EngineGraph* engineGraph = graph.Graph();
    auto renderer = engineGraph ? LastFilter(*engineGraph, &engine::VideoRenderer::IsVideoRenderer) : std::nullopt;
    auto existing =
        engineGraph
            ? LastFilter(*engineGraph,
                         [](const engine::Filter& filter) { return engine::OverlayStage::Of(filter).has_value(); })
            : std::nullopt;

    if (overlayStage_ && (!existing || !(overlayStage_->AsFilter() == *existing))) overlayStage_->UnlinkReports();
    overlayStage_.reset();
    setUpRenderer_ = renderer;
    if (renderer && existing) {
        auto stage = engine::OverlayStage::Of(*existing);
        if (FeedsRenderer(*stage, *renderer)) {
            overlayStage_ = stage;
            succeeded = true;
        }
    } else if (renderer) {
        // Reports come on a streaming thread: they reach the surface as a call queued to its widget.
        QPointer<QWidget> widget(surface_);
        const std::uint64_t activation = activation_;
        auto videoReport = [this, widget, activation](const engine::NativeVideo&) {
            if (widget)
                QMetaObject::invokeMethod(
                    widget, [this, activation] { NativeVideoChanged(activation); }, Qt::QueuedConnection);
        };
        auto inserted = engine::InsertOverlayStage(*engineGraph, *renderer, videoReport, seams_.overlayFault);
        if (engine::Succeeded(inserted.code)) {
            overlayStage_ = inserted.stage;
            succeeded = true;
        }
    }
    overlayPresentation_ = succeeded;

    if (overlayPresentation_) {
        if (auto reported = overlayStage_->ReadColorControls()) outputDefaults_ = *reported;
        overlayStage_->WriteColorControls(colorControl_.Values());
        keyColour_ = overlayStage_->KeyColour();
    }
    PlaceRendererWindow();
    surface_->update();
}

void TDSVideoWindowEx2::ReleaseOverlay(playback::TFilterGraph& graph) {
    HoldScreenSaver(false);
    // While the engine graph still exists, the output gets back what it reported at the set-up.
    if (overlayStage_) {
        colorControl_.SetValues(outputDefaults_);
        overlayStage_->WriteColorControls(colorControl_.Values());
    }
    if (renderer_) {
        if (seams_.reportRenderCounts) renderer_->ReportCounts();
        renderer_->Stop();
    }
    if (engine::EngineGraph* engineGraph = graph.Graph()) {
        if (overlayStage_) engineGraph->DisconnectAll(overlayStage_->AsFilter());
        if (renderer_) engineGraph->DisconnectAll(renderer_->AsFilter());
    }
    if (overlayStage_) overlayStage_->UnlinkReports();
}

}  // namespace video
