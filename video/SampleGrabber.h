// The frame tap: hands every video frame on its way to the main window to a handler.
#pragma once

#include <functional>

#include "platform/Component.h"

namespace video {

// A frame on its way: sender, start time in seconds, the bytes (lent for the call) and their count.
using TOnBuffer = std::function<void(platform::TObject* sender, double SampleTime, void* pBuffer, int BufferLen)>;

class TSampleGrabber : public platform::TComponent {
public:
    using TComponent::TComponent;

    bool SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) override;

private:
    TOnBuffer onBuffer_;
};

} // namespace video
