// The base of everything a layout description creates: a named part owned by its form.
#pragma once

#include <string>

#include "platform/Layout.h"

namespace platform {

class LayoutBinder;

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner) : owner_(owner) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TComponent* Owner() const { return owner_; }

    // One property of the layout. Returns false for a property this class does not know;
    // the loader then reports it. References and handlers go through the binder.
    virtual bool SetProperty(const LayoutProperty& property, LayoutBinder& binder);

    // A child object of the layout nested in this one (a menu item in a menu, a control in a form).
    virtual void InsertChild(TComponent& child);

    // Called once the whole layout, references included, has been applied.
    virtual void Loaded() {}

private:
    TComponent* owner_;
    std::string name_;
};

}  // namespace platform
