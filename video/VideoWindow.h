// The video surface of the main window: the letterboxed picture.
#pragma once

#include <functional>

#include "platform/Control.h"

namespace video {

using TOverlayVisibleEvent = std::function<void(platform::TObject* sender, bool visible)>;

class TDSVideoWindowEx2 : public platform::TControl {
public:
    explicit TDSVideoWindowEx2(platform::TComponent* owner);

    bool SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) override;

private:
    TOverlayVisibleEvent onOverlayVisible_;
};

} // namespace video
