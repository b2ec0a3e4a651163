#include "platform/Image.h"

#include "platform/PropertyValues.h"

namespace platform {

TImage::TImage(TComponent* owner) : TControl(owner, std::make_unique<QWidget>()) {
    // No picture yet: the form's background shows through.
    Widget().setAttribute(Qt::WA_NoSystemBackground);
}

bool TImage::SetProperty(const LayoutProperty& property, LayoutBinder& binder) {
    if (property.name == "Stretch") stretch_ = BoolValue(property);
    else if (property.name == "Proportional") proportional_ = BoolValue(property);
    else if (property.name == "Center") center_ = BoolValue(property);
    else return TControl::SetProperty(property, binder);
    return true;
}

} // namespace platform
