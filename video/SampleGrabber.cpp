#include "video/SampleGrabber.h"

#include "platform/LayoutBinder.h"

namespace video {

bool TSampleGrabber::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder& binder) {
    if (property.name == "OnBuffer") {
        onBuffer_ = binder.Handler<TOnBuffer>(property, false);
        return true;
    }
    return property.name == "FilterGraph" || property.name == "MediaType.data";
}

} // namespace video
