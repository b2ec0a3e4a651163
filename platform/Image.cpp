/*
 * Ties a picture to the widget that draws it: the picture and its lock live in the view, while the
 * control gathers three layout flags until loading ends.
 */
#include "platform/Image.h"

#include "platform/PictureView.h"
#include "platform/PropertyValues.h"

namespace platform {

// The base is built first, so Widget() already returns the view made here.
TImage::TImage(TComponent* owner)
    : TControl(owner, std::make_unique<PictureView>()), view_(static_cast<PictureView&>(Widget())) {}

TPicture& TImage::Picture() {
    return view_.Picture();
}

std::recursive_mutex& TImage::PictureLock() {
    return view_.Picture().Lock();
}

bool TImage::SetProperty(const LayoutProperty& property, LayoutBinder& binder) {
    if (property.name == "Stretch")
        stretch_ = BoolValue(property);
    else if (property.name == "Proportional")
        proportional_ = BoolValue(property);
    else if (property.name == "Center")
        center_ = BoolValue(property);
    else
        return TControl::SetProperty(property, binder);
    return true;
}

void TImage::Loaded() {
    TControl::Loaded();
    // Passed on together, so the order of the properties in the layout does not matter.
    view_.SetPictureLayout({stretch_, proportional_, center_});
}

}  // namespace platform
