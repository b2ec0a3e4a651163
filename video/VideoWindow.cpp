/*
 * Keeps a renderer's native window placed over a surface widget and paints the area around it.
 * Layout properties set the aspect mode and attach the control to a filter graph; afterwards
 * resizes, show or hide calls and current video reports all go through PlaceRendererWindow, which
 * derives area, size and visibility from the members. In overlay presentation PlacedVideoArea
 * feeds both that placement and the key-colour paint, so the two use the same rectangle. State
 * must therefore be updated before placement is asked for, and a repaint follows.
 */
#include "video/VideoWindow.h"

#include <QTimer>
#include <map>

#include "engine/graph/VideoSinkChoice.h"
#include "platform/LayoutBinder.h"
#include "platform/NativeChild.h"
#include "platform/PropertyValues.h"
#include "playback/FilterGraph.h"
#include "video/SurfaceWidget.h"

namespace video {

namespace {

QColor ColourOf(std::uint32_t rgb) {
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

// surface_ is a typed pointer to the widget handed to TControl; the cast holds because that widget
// is created here as a TSurfaceWidget. The callbacks read the members when they run, so a later
// change of state needs only an update() to show.
TDSVideoWindowEx2::TDSVideoWindowEx2(platform::TComponent* owner, const engine::EngineSeams& seams)
    : TControl(owner, std::make_unique<TSurfaceWidget>()),
      seams_(seams),
      surface_(static_cast<TSurfaceWidget*>(&Widget())) {
    surface_->OnPaint([this] {
        TSurfaceWidget::Paint plan{std::nullopt, ColourOf(keyColour_)};
        if (!videoShown_) return plan;
        if (auto area = PlacedVideoArea()) plan.keyArea = *area;
        return plan;
    });
    surface_->OnResize([this] {
        PlaceRendererWindow();
        surface_->update();
    });
}

TDSVideoWindowEx2::~TDSVideoWindowEx2() {
    // No report may reach a surface being taken apart, nor a renderer draw into a window that is gone.
    if (overlayStage_) overlayStage_->UnlinkReports();
    attachment_.Release();
    if (renderer_) renderer_->Stop();
    rendererWindow_.reset();
}

bool TDSVideoWindowEx2::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) {
    if (TControl::SetProperty(property, binder)) return true;
    const std::string& name = property.name;
    // sizeof counts the terminating null, hence the - 1: the 13 characters of the prefix are cut
    // off and SetField gets the bare field name.
    if (name.starts_with("ColorControl."))
        return colorControl_.SetField(std::string_view(name).substr(sizeof("ColorControl.") - 1), property);

    using Property = platform::LayoutProperty;
    using Binder = platform::LayoutBinder;
    // Each returns false on a value it does not know.
    using Setter = bool (*)(TDSVideoWindowEx2&, const Property&, Binder&);
    static const std::map<std::string, Setter, std::less<>> setters{
        {"FilterGraph",
         [](TDSVideoWindowEx2& w, const Property& p, Binder& b) {
             b.Reference<playback::TFilterGraph>(
                 p, [&w](playback::TFilterGraph& graph) { w.attachment_.Attach(graph, &w, &w); });
             return true;
         }},
        {"AspectRatio",
         [](TDSVideoWindowEx2& w, const Property& p, Binder&) {
             static const std::map<std::string, TRatioModes, std::less<>> modes{
                 {"rmLetterBox", TRatioModes::rmLetterBox},
                 {"rmStretched", TRatioModes::rmStretched},
                 {"rmCrop", TRatioModes::rmCrop},
             };
             auto mode = modes.find(platform::IdentifierValue(p));
             if (mode == modes.end()) return false;
             w.aspectRatio_ = mode->second;
             return true;
         }},
        {"NoScreenSaver",
         [](TDSVideoWindowEx2& w, const Property& p, Binder&) {
             w.noScreenSaver_ = platform::BoolValue(p);
             return true;
         }},
    };
    auto setter = setters.find(name);
    return setter != setters.end() && setter->second(*this, property, binder);
}

void TDSVideoWindowEx2::Loaded() {
    TControl::Loaded();
    // The paint covers everything itself, in the layout's colour.
    surface_->setAutoFillBackground(false);
    // Once the event loop runs, so that its answer is there by the first video.
    if (engine::VideoSinkChoiceAsksGl(seams_.forcedVideoSink))
        QTimer::singleShot(0, surface_, [this] { glProbe_.Start(); });
}

std::optional<engine::Filter> TDSVideoWindowEx2::ProvidedFilter() const {
    if (!renderer_) return std::nullopt;
    return renderer_->AsFilter();
}

// None until the renderer, its window, a linked overlay stage and a renderer recorded by set-up
// are all there and the stage has a video. rmCrop and rmStretched both give the full surface; only
// letterboxing uses the aspect ratio.
std::optional<VideoRectangle> TDSVideoWindowEx2::CurrentVideoRectangle() const {
    if (!renderer_ || !rendererWindow_ || !overlayStage_ || !overlayStage_->ReportsLinked() || !setUpRenderer_)
        return std::nullopt;
    const auto video = overlayStage_->Video();
    if (!video) return std::nullopt;
    const int width = surface_->width();
    const int height = surface_->height();
    // The layout letterboxes; the picture fills the surface in the other modes.
    if (aspectRatio_ != TRatioModes::rmLetterBox) {
        if (width <= 0 || height <= 0) return std::nullopt;
        return VideoRectangle{0, 0, width, height};
    }
    return LetterboxRectangle(width, height, video->aspectX, video->aspectY);
}

// A rectangle from CurrentVideoRectangle implies that rendererWindow_ and overlayStage_ are set,
// so both are used below without a test of their own.
std::optional<QRect> TDSVideoWindowEx2::PlacedVideoArea() const {
    const auto rectangle = CurrentVideoRectangle();
    if (!rectangle) return std::nullopt;
    const QRect logical(rectangle->left, rectangle->top, rectangle->right - rectangle->left,
                        rectangle->bottom - rectangle->top);
    if (surface_->devicePixelRatioF() == 1.0 || aspectRatio_ != TRatioModes::rmLetterBox) return logical;
    // On a scaled screen the bars are made equal in device pixels, where they are seen.
    const auto area = rendererWindow_->ParentDeviceArea();
    const auto video = overlayStage_->Video();
    const auto device =
        LetterboxRectangle(area.deviceSize.width(), area.deviceSize.height(), video->aspectX, video->aspectY);
    if (!device) return logical;
    const double scale = surface_->devicePixelRatioF();
    const Span x = DeviceCentredSpan(area.logicalOrigin.x(), area.deviceOrigin.x(), area.deviceSize.width(),
                                     device->right - device->left, scale);
    const Span y = DeviceCentredSpan(area.logicalOrigin.y(), area.deviceOrigin.y(), area.deviceSize.height(),
                                     device->bottom - device->top, scale);
    // DeviceCentredSpan gives length 0 when no candidate fits; the logically centred rectangle is
    // used then, even if its bars differ slightly on screen.
    if (x.length <= 0 || y.length <= 0) return logical;
    return QRect(x.start, y.start, x.length, y.length);
}

// Does nothing until both window and renderer exist. The order matters: the window is placed, the
// renderer learns the new size, and only then is the window shown, so that it does not appear with
// its old geometry.
void TDSVideoWindowEx2::PlaceRendererWindow() {
    if (!rendererWindow_ || !renderer_) return;
    bool visible = false;
    QRect area = surface_->rect();
    if (overlayPresentation_) {
        // The output draws the picture exactly into the video rectangle.
        const auto placed = PlacedVideoArea();
        visible = videoShown_ && placed.has_value();
        if (placed) area = *placed;
    } else {
        // Window presentation: the picture stretched over the whole surface, once the graph has played;
        // with no video reaching the renderer there is nothing to show and the surface stays black.
        visible = rendererWindowShown_ && renderer_->AsFilter().IsConnected();
    }
    rendererWindow_->PlaceNow(area);
    // Measured after placing, in device pixels; the renderer is told only when this differs from
    // the last size it was given.
    const QSize pixels = rendererWindow_->DeviceSize();
    if (pixels != outputSize_) {
        outputSize_ = pixels;
        renderer_->SetOutputSize(pixels.width(), pixels.height());
    }
    if (visible != rendererWindow_->isVisible()) rendererWindow_->setVisible(visible);
    // Runs on every call while visible, not just when something changed, so the picture is also
    // redrawn after a plain move.
    if (visible) renderer_->Expose();
}

void TDSVideoWindowEx2::ShowVideo(bool shown) {
    if (videoShown_ == shown) return;
    // Set first, because PlaceRendererWindow and the paint callback both read it.
    videoShown_ = shown;
    PlaceRendererWindow();
    surface_->update();
}

// With activation_ at 3, a late report that carries 2 returns here and leaves placement and paint
// alone.
void TDSVideoWindowEx2::NativeVideoChanged(std::uint64_t activation) {
    if (activation != activation_) return;
    PlaceRendererWindow();
    surface_->update();
}

void TDSVideoWindowEx2::HoldScreenSaver(bool videoRuns) {
    // Inhibiting needs both conditions; with noScreenSaver_ off, even running video takes the
    // release branch.
    if (videoRuns && noScreenSaver_)
        screenSaver_.Inhibit("Riproduzione video");
    else
        screenSaver_.Release();
}

}  // namespace video
