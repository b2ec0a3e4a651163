#include "platform/PictureView.h"

#include <QPainter>

namespace platform {

PictureView::PictureView() {
    // With no picture nothing is drawn, and the form's background shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    picture_.OnChange([this] {
        changes_.fetch_add(1, std::memory_order_relaxed);
        repaint_.Request();
    });
}

QRect PictureView::TargetRect(int width, int rows) const {
    if (layout_.stretch && !layout_.proportional) return rect();
    QSize size(width, rows);
    if (layout_.proportional && (layout_.stretch || width > this->width() || rows > this->height()))
        size.scale(this->size(), Qt::KeepAspectRatio);
    QPoint origin(0, 0);
    if (layout_.center) origin = QPoint((this->width() - size.width()) / 2, (this->height() - size.height()) / 2);
    return QRect(origin, size);
}

void PictureView::paintEvent(QPaintEvent*) {
    std::unique_lock hold(picture_.Lock(), std::try_to_lock);
    if (!hold.owns_lock()) {
        // The streaming thread is replacing the picture: draw it at a later message instead of waiting.
        ++skipped_;
        repaint_.Request();
        return;
    }
    const Bitmap* bitmap = picture_.Current();
    if (!bitmap) return;
    const QRect target = TargetRect(bitmap->Width(), bitmap->Rows());
    // Covering the whole area from now on, the picture makes erasing beneath it wasted work.
    setAttribute(Qt::WA_OpaquePaintEvent, target == rect());
    // Scaled here from the frame's own pixels, straight to the backing store's format: Qt would convert the
    // whole frame to 32-bit at every paint before scaling it down.
    const QRect area = target & rect();
    const unsigned long change = changes_.load(std::memory_order_relaxed);
    if (change != scaledChange_ || target != scaledTarget_ || area != scaledArea_ || area.isEmpty()) {
        scaler_.Render(*bitmap, target, area);
        scaledChange_ = change;
        scaledTarget_ = target;
        scaledArea_ = area;
    }
    if (!area.isEmpty()) QPainter(this).drawImage(area.topLeft(), scaler_.Image());
    ++drawn_;
}

}  // namespace platform
