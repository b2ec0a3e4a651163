/*
 * Defaults for components that know no properties and take no children: a property is declined by
 * return value, a child by exception.
 */
#include "platform/Component.h"

#include "platform/Exception.h"

namespace platform {

bool TComponent::SetProperty(const LayoutProperty&, LayoutBinder&) {
    return false;
}

void TComponent::InsertChild(TComponent& child) {
    throw ELayoutError(child.Name() + " cannot be placed inside " + name_);
}

}  // namespace platform
