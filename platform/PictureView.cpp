#include "platform/PictureView.h"

#include <QImage>
#include <QPainter>

namespace platform {

PictureView::PictureView() {
    // With no picture nothing is drawn, and the form's background shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    picture_.OnChange([this] { repaint_.Request(); });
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
    const QImage image(bitmap->Bits(), bitmap->Width(), bitmap->Rows(), qsizetype(bitmap->Stride()),
                       QImage::Format_BGR888);
    QPainter painter(this);
    if (!bitmap->TopDown()) {
        // The first row in memory is the bottom one: mirror vertically about the target rectangle.
        painter.translate(0, target.top() + target.bottom() + 1);
        painter.scale(1, -1);
    }
    painter.drawImage(target, image);
    ++drawn_;
}

} // namespace platform
