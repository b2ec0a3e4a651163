// A component with a widget on its form: alignment, colour, tooltip and a context menu.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/Component.h"

namespace platform {

class TForm;
class TPopupMenu;

class TControl : public TComponent {
public:
    TControl(TComponent* owner, std::unique_ptr<QWidget> widget);
    ~TControl() override;

    QWidget& Widget() { return *widget_; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }

    bool SetProperty(const LayoutProperty& property, LayoutBinder& binder) override;
    void Loaded() override;

    // Set by the form that holds the control.
    void SetParentForm(TForm* form) { parentForm_ = form; }
    void OnAlignChanged(std::function<void(bool client)> changed) { alignChanged_ = std::move(changed); }

    // The right button released over the control's client area: opens its context menu there.
    bool HandleMouseRelease(QWidget& source, const QPoint& local, Qt::MouseButton button);
    // The keyboard's way to the same menu: it opens at the control's centre. False without a menu.
    bool PopupAtCentre();

private:
    class MouseWatcher;

    std::unique_ptr<QWidget> widget_;
    std::unique_ptr<MouseWatcher> watcher_;
    TForm* parentForm_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    std::function<void(bool)> alignChanged_;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
};

}  // namespace platform
