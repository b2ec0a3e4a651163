// The media graph component: the program's only way to the playback engine.
#pragma once

#include "platform/Component.h"

namespace playback {

class TFilterGraph : public platform::TComponent {
public:
    using TComponent::TComponent;

    bool SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) override;
};

} // namespace playback
