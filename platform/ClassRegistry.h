// The component classes a layout may name, each with the factory that makes it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Component.h"

namespace platform {

class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<TComponent>(TComponent& owner)>;

    template <typename T>
    void Register(const std::string& className) {
        factories_[className] = [](TComponent& owner) { return std::make_unique<T>(&owner); };
    }
    void Register(const std::string& className, Factory factory) { factories_[className] = std::move(factory); }

    // Throws ELayoutError for a class nobody registered.
    std::unique_ptr<TComponent> Create(const std::string& className, TComponent& owner) const;

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace platform
