/*
 * Gives a component its widget, applies the layout's common properties to it and opens its context
 * menu. A nested event filter passes right-button releases on the widget to the control, which
 * shows the menu at the pointer. Properties are only stored or applied one by one; the tooltip
 * waits for Loaded, when the hint settings and the parent form can be weighed together.
 */
#include "platform/Control.h"

#include <QEvent>
#include <QMouseEvent>

#include "platform/Form.h"
#include "platform/LayoutBinder.h"
#include "platform/PopupMenu.h"
#include "platform/PropertyValues.h"

namespace platform {

class TControl::MouseWatcher : public QObject {
public:
    explicit MouseWatcher(TControl& control) : control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return control_.HandleMouseRelease(*static_cast<QWidget*>(watched), mouse->position().toPoint(),
                                               mouse->button());
        }
        return false;
    }

private:
    TControl& control_;
};

TControl::TControl(TComponent* owner, std::unique_ptr<QWidget> widget)
    : TComponent(owner), widget_(std::move(widget)), watcher_(std::make_unique<MouseWatcher>(*this)) {
    // The menu opens on release of the right button, so Qt's own press-time context menu is off.
    widget_->setContextMenuPolicy(Qt::PreventContextMenu);
    widget_->installEventFilter(watcher_.get());
}

// The filter comes off before the widget goes, so that no event sent during the widget's
// destruction can reach a control already being torn down.
TControl::~TControl() {
    widget_->removeEventFilter(watcher_.get());
    widget_.reset();
}

bool TControl::SetProperty(const LayoutProperty& property, LayoutBinder& binder) {
    const std::string& name = property.name;
    if (name == "Align") {
        const std::string& align = IdentifierValue(property);
        if (align != "alClient" && align != "alNone") return false;
        // Without a callback set beforehand, a valid Align is accepted but changes nothing.
        if (alignChanged_) alignChanged_(align == "alClient");
    } else if (name == "Color") {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(ColorValue(property)));
        widget_->setPalette(palette);
        // A child widget does not paint its own Window colour unless it fills its background.
        widget_->setAutoFillBackground(true);
    } else if (name == "Hint")
        hint_ = StringValue(property);
    else if (name == "ShowHint")
        showHint_ = BoolValue(property);
    else if (name == "ParentShowHint")
        parentShowHint_ = BoolValue(property);
    else if (name == "PopupMenu")
        binder.Reference<TPopupMenu>(property, [this](TPopupMenu& menu) { popupMenu_ = &menu; });
    else
        return false;
    return true;
}

// ShowHint in the layout counts only when ParentShowHint is false or there is no parent form,
// because parentShowHint_ starts out true.
void TControl::Loaded() {
    // A control takes its form's ShowHint unless it says otherwise.
    bool tooltips = (parentShowHint_ && parentForm_) ? parentForm_->ShowHint() : showHint_;
    widget_->setToolTip(tooltips ? QString::fromStdString(hint_) : QString());
    // A control with no text of its own is named to assistive technology as the layout names it.
    if (widget_->accessibleName().isEmpty()) widget_->setAccessibleName(QString::fromStdString(Name()));
}

// The widget pressed keeps the mouse until release, so the release can lie outside it; such a one
// opens nothing. True makes the filter swallow the event.
bool TControl::HandleMouseRelease(QWidget& source, const QPoint& local, Qt::MouseButton button) {
    if (button != Qt::RightButton || !popupMenu_ || !source.rect().contains(local)) return false;
    popupMenu_->Popup(source.mapToGlobal(local));
    return true;
}

bool TControl::PopupAtCentre() {
    if (!popupMenu_) return false;
    popupMenu_->Popup(widget_->mapToGlobal(widget_->rect().center()));
    return true;
}

}  // namespace platform
