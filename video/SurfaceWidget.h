// The surface's own widget: black, with the key colour in the video rectangle while video is shown.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace video {

class TSurfaceWidget : public QWidget {
public:
    struct Paint {
        std::optional<QRect> keyArea;  // none: all of it is the surface's colour
        QColor keyColour;
    };

    TSurfaceWidget();

    // Asked at every paint, so that the picture area is computed afresh each time.
    void OnPaint(std::function<Paint()> plan) { plan_ = std::move(plan); }
    void OnResize(std::function<void()> resized) { resized_ = std::move(resized); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<Paint()> plan_;
    std::function<void()> resized_;
};

}  // namespace video
