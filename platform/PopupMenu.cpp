/*
 * Builds a Qt menu from a tree of items, shows it, and has the chosen item's handler run
 * afterwards. Captions and handlers come in through SetProperty and children through InsertChild.
 * Popup makes a fresh menu from that tree each time, and each leaf action carries its item's
 * pointer, which leads from the choice back to Click.
 */
#include "platform/PopupMenu.h"

#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include "platform/AccessLetters.h"
#include "platform/Application.h"
#include "platform/LayoutBinder.h"
#include "platform/PropertyValues.h"

namespace platform {
namespace {

void AddItems(QMenu& menu, const std::vector<TMenuItem*>& items) {
    // Letters are assigned for one menu level at a time; separators stay in the list so that
    // marked[i] belongs to items[i].
    std::vector<std::string> captions;
    for (const TMenuItem* item : items) captions.push_back(item->Caption());
    std::vector<std::string> marked = AssignAccessLetters(captions);
    for (std::size_t i = 0; i < items.size(); ++i) {
        TMenuItem* item = items[i];
        if (item->IsSeparator()) {
            menu.addSeparator();
        } else if (!item->Items().empty()) {
            QMenu* submenu = menu.addMenu(QString::fromStdString(marked[i]));
            AddItems(*submenu, item->Items());
        } else {
            QAction* action = menu.addAction(QString::fromStdString(marked[i]));
            action->setData(QVariant::fromValue(static_cast<void*>(item)));
        }
    }
}

}  // namespace

void TMenuItem::Click() {
    if (onClick_) onClick_(this);
}

bool TMenuItem::SetProperty(const LayoutProperty& property, LayoutBinder& binder) {
    if (property.name == "Caption")
        caption_ = StringValue(property);
    else if (property.name == "OnClick")
        onClick_ = binder.Handler<TNotifyEvent>(property);
    else
        return false;
    return true;
}

void TMenuItem::InsertChild(TComponent& child) {
    auto* item = dynamic_cast<TMenuItem*>(&child);
    if (!item) TComponent::InsertChild(child);
    items_.push_back(item);
}

bool TPopupMenu::SetProperty(const LayoutProperty&, LayoutBinder&) {
    return false;
}

void TPopupMenu::InsertChild(TComponent& child) {
    auto* item = dynamic_cast<TMenuItem*>(&child);
    if (!item) TComponent::InsertChild(child);
    items_.push_back(item);
}

void TPopupMenu::Popup(QPoint where) {
    QMenu menu;
    AddItems(menu, items_);
    TApplication::Current().Trace("menu opened");
    // Blocks in a nested event loop until the menu closes, and gives null when it is dismissed
    // without a choice.
    QAction* chosen = menu.exec(where);
    if (!chosen) return;
    // Read out now, since the action dies with the local menu on return; the queued call keeps
    // only the item.
    auto* item = static_cast<TMenuItem*>(chosen->data().value<void*>());
    // The handler runs from the loop once the menu is gone, as any other message would.
    QMetaObject::invokeMethod(
        &TApplication::Current(), [item] { TApplication::Current().Invoke([item] { item->Click(); }); },
        Qt::QueuedConnection);
}

}  // namespace platform
