#include "video/VideoWindow.h"

#include "platform/LayoutBinder.h"

namespace video {

TDSVideoWindowEx2::TDSVideoWindowEx2(platform::TComponent* owner)
    : TControl(owner, std::make_unique<QWidget>()) {}

bool TDSVideoWindowEx2::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) {
    if (TControl::SetProperty(property, binder)) return true;
    const std::string& name = property.name;
    if (name == "OnOverlayVisible") {
        onOverlayVisible_ = binder.Handler<TOverlayVisibleEvent>(property);
        return true;
    }
    return name == "FilterGraph" || name == "AspectRatio" || name == "DigitalZoom" || name == "AutoHideCursor" ||
           name == "NoScreenSaver" || name.starts_with("ColorControl.");
}

} // namespace video
