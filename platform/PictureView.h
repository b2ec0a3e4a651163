// The widget of a picture control: draws its picture on the main thread, never waiting for the picture lock.
#pragma once

#include <QWidget>

#include <atomic>

#include "platform/Picture.h"
#include "platform/PictureScaler.h"
#include "platform/RepaintRequest.h"

namespace platform {

struct PictureLayout {
    bool stretch = false;
    bool proportional = false;
    bool center = false;
};

class PictureView : public QWidget {
public:
    PictureView();

    TPicture& Picture() { return picture_; }
    RepaintRequest& Repaint() { return repaint_; }
    void SetPictureLayout(PictureLayout layout) { layout_ = layout; }
    // Paints that drew the picture, and paints skipped because another thread held the lock.
    unsigned long PaintsDrawn() const { return drawn_; }
    unsigned long PaintsSkipped() const { return skipped_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TargetRect(int width, int rows) const;

    TPicture picture_;
    RepaintRequest repaint_{*this};
    // What the scaler holds: a paint with the same picture and the same rectangles draws it again as it is.
    PictureScaler scaler_;
    std::atomic<unsigned long> changes_{0};
    unsigned long scaledChange_ = 0;
    QRect scaledTarget_;
    QRect scaledArea_;
    PictureLayout layout_;
    unsigned long drawn_ = 0;
    unsigned long skipped_ = 0;
};

}  // namespace platform
