#include "platform/PictureView.h"

#include <QPaintEngine>
#include <QPainter>

namespace platform {

namespace {

// Pixels of a 32-bit image: where a part of it starts, and the bytes from one row to the next.
struct StoreSpan {
    std::uint8_t* first = nullptr;
    int stride = 0;
};

// Where area's top-left lies in the 32-bit image the painter draws on (the window's backing store, when Qt
// paints the window), or nothing when that is not a plain copy of pixels: another kind of device, a scale
// for a high-density screen, a format with other pixels.
StoreSpan StoreAt(QPainter& painter, const QRect& area) {
    if (area.isEmpty() || !painter.isActive() || !painter.paintEngine()) return {};
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return {};
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return {};
    const QTransform& transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || image->devicePixelRatio() != 1.0) return {};
    const QRect placed = area.translated(int(transform.dx()), int(transform.dy()));
    if (!image->rect().contains(placed)) return {};
    // constBits: the store's pixels themselves, never a detached copy of them.
    auto* first = const_cast<uchar*>(image->constBits());
    const auto stride = image->bytesPerLine();
    return {first + std::size_t(placed.y()) * stride + std::size_t(placed.x()) * 4, int(stride)};
}

}  // namespace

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
    QPainter painter(this);
    if (const StoreSpan store = StoreAt(painter, area); store.first) {
        // Written where the window's pixels are: no image in between, no copy after.
        scaler_.RenderInto(*bitmap, target, area, store.first, store.stride);
        scaledTarget_ = QRect();
        ++drawn_;
        return;
    }
    const unsigned long change = changes_.load(std::memory_order_relaxed);
    if (change != scaledChange_ || target != scaledTarget_ || area != scaledArea_ || area.isEmpty()) {
        scaler_.Render(*bitmap, target, area);
        scaledChange_ = change;
        scaledTarget_ = target;
        scaledArea_ = area;
    }
    if (!area.isEmpty()) painter.drawImage(area.topLeft(), scaler_.Image());
    ++drawn_;
}

}  // namespace platform
