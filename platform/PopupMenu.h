// The context menu and its items: captions, separators, submenus and click handlers.
#pragma once

#include <QPoint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"

class QMenu;

namespace platform {

class TMenuItem : public TComponent {
public:
    using TComponent::TComponent;

    const std::string& Caption() const { return caption_; }
    bool IsSeparator() const { return caption_ == "-"; }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Runs the item's handler, if any (the menu calls it once it has closed).
    void Click();

    bool SetProperty(const LayoutProperty& property, LayoutBinder& binder) override;
    void InsertChild(TComponent& child) override;

private:
    std::string caption_;
    TNotifyEvent onClick_;
    std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
public:
    using TComponent::TComponent;

    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Opens at a point of the desktop; the chosen item's handler runs from the message loop after
    // the menu has closed.
    void Popup(QPoint where);

    bool SetProperty(const LayoutProperty& property, LayoutBinder& binder) override;
    void InsertChild(TComponent& child) override;

private:
    std::vector<TMenuItem*> items_;
};

}  // namespace platform
