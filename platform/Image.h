// The picture control: shows its picture scaled to the control, or nothing while it has none.
#pragma once

#include <mutex>

#include "platform/Control.h"

namespace platform {

class PictureView;
class TPicture;

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);

    bool Stretch() const { return stretch_; }

    // The picture and its lock: any thread may replace the picture while holding the lock; the change
    // asks for a repaint that the main thread carries out later.
    TPicture& Picture();
    std::recursive_mutex& PictureLock();

    bool SetProperty(const LayoutProperty& property, LayoutBinder& binder) override;
    void Loaded() override;

private:
    PictureView& view_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
};

}  // namespace platform
