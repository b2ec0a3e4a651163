/*
 * Finds the factory stored under the exact, case-sensitive class name and runs it with the given
 * owner; the caller holds the result.
 */
#include "platform/ClassRegistry.h"

#include "platform/Exception.h"

namespace platform {

std::unique_ptr<TComponent> ClassRegistry::Create(const std::string& className, TComponent& owner) const {
    auto found = factories_.find(className);
    if (found == factories_.end()) throw ELayoutError("the layout names an unknown class " + className);
    return found->second(owner);
}

}  // namespace platform
