#include "video/SurfaceWidget.h"

#include <QPainter>

namespace video {

TSurfaceWidget::TSurfaceWidget() {
    // Every paint covers the whole area, so the background erase is skipped (no half-painted
    // surface); Qt's backing store makes each paint reach the screen in one step.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSurfaceWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!plan_) return;
    const Paint plan = plan_();
    if (plan.keyArea) painter.fillRect(*plan.keyArea, plan.keyColour);
}

void TSurfaceWidget::resizeEvent(QResizeEvent*) {
    if (resized_) resized_();
}

}  // namespace video
