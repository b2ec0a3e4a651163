// The picture control: shows its picture scaled to the control, or nothing while it has none.
#pragma once

#include "platform/Control.h"

namespace platform {

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);

    bool Stretch() const { return stretch_; }

    bool SetProperty(const LayoutProperty& property, LayoutBinder& binder) override;

private:
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
};

} // namespace platform
