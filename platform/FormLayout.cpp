// A form made from its layout: the components it creates, the properties it reads, the references it resolves.
#include "platform/Form.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <cstdlib>
#include <map>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/FormWindow.h"
#include "platform/IgnoredProperties.h"
#include "platform/LayoutBinder.h"
#include "platform/LayoutReader.h"
#include "platform/PropertyValues.h"

namespace platform {

// Throws ELayoutError at the first thing that does not fit, leaving the components made so far in
// components_.
void TForm::Load() {
    QFile file(QString::fromStdString(LayoutResource()));
    if (!file.open(QIODevice::ReadOnly)) throw ELayoutError("the layout " + LayoutResource() + " cannot be read");
    QByteArray text = file.readAll();
    LayoutObject root = ReadLayout(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (root.className != ClassName())
        throw ELayoutError("the layout " + LayoutResource() + " describes " + root.className + ", not " + ClassName());
    SetName(root.name);

    LayoutBinder binder(handlers_, [this](const std::string& reference) { return Resolve(reference); });
    if (application_.Tracing()) binder.SetTrace([this](const std::string& line) { application_.Trace(line); });
    // The form's own properties come first, then the children; references are resolved only after
    // that, so that Resolve can find a component standing further down in the layout.
    ApplyProperties(*this, root, binder);
    CreateChildren(*this, root, binder);
    binder.ResolveReferences();
    // The assign function fails on a missing component and on one of another type, since
    // dynamic_cast gives null for both; either way the load stops with the same message.
    for (const Field& field : fields_)
        if (!field.assign(FindComponent(field.name)))
            throw ELayoutError("the layout of " + ClassName() + " lacks the component " + field.name);
    // Components hear of the finished load in creation order, a parent before its children, and
    // the form last, when the published fields are already filled.
    for (const auto& component : components_) component->Loaded();
    Loaded();
}

// Goes depth-first, finishing a component's own properties before making its children. Components
// of any depth land in the form's one flat components_ list.
void TForm::CreateChildren(TComponent& parent, const LayoutObject& object, LayoutBinder& binder) {
    for (const LayoutObject& childObject : object.children) {
        // Names must be unique across the whole form, not only among siblings, because
        // FindComponent searches the flat list and returns the first match.
        if (FindComponent(childObject.name))
            throw ELayoutError("layout line " + std::to_string(childObject.line) + ": a second component named " +
                               childObject.name);
        components_.push_back(application_.Classes().Create(childObject.className, *this));
        // Refers to the object on the heap, so it stays valid when the recursion below makes
        // components_ grow and reallocate.
        TComponent& child = *components_.back();
        child.SetName(childObject.name);
        // Inserted before its properties are read, so that the alignment callback the form
        // registers in InsertChild is already there when they are applied.
        parent.InsertChild(child);
        ApplyProperties(child, childObject, binder);
        CreateChildren(child, childObject, binder);
    }
}

// The component is asked first and ReadIgnoredProperty only when it declines; a property neither
// takes stops the load, so a misspelt name is reported with its layout line.
void TForm::ApplyProperties(TComponent& component, const LayoutObject& object, LayoutBinder& binder) {
    for (const LayoutProperty& property : object.properties)
        if (!component.SetProperty(property, binder) && !ReadIgnoredProperty(object.className, property, binder))
            throw ELayoutError("layout line " + std::to_string(property.line) + ": " + object.className +
                               " has no property " + property.name);
}

// Without a dot, the reference means this form or one of its components. With one, "Form2.Button1"
// looks up Form2 through the application, then Button1 on it; an unknown form or component gives
// null.
TComponent* TForm::Resolve(const std::string& reference) const {
    auto dot = reference.find('.');
    if (dot == std::string::npos) return reference == Name() ? const_cast<TForm*>(this) : FindComponent(reference);
    TForm* form = application_.FindForm(reference.substr(0, dot));
    return form ? form->FindComponent(reference.substr(dot + 1)) : nullptr;
}

TComponent* TForm::FindComponent(const std::string& name) const {
    for (const auto& component : components_)
        if (component->Name() == name) return component.get();
    return nullptr;
}

bool TForm::SetProperty(const LayoutProperty& property, LayoutBinder& binder) {
    using Setter = void (*)(TForm&, const LayoutProperty&, LayoutBinder&);
    // Built once and shared by all forms, which is why the setters capture nothing and take the
    // form as an argument.
    static const std::map<std::string, Setter, std::less<>> setters{
        {"Left", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.bounds_.left = IntValue(p); }},
        {"Top", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.bounds_.top = IntValue(p); }},
        {"Width", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.bounds_.width = IntValue(p); }},
        {"Height", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.bounds_.height = IntValue(p); }},
        {"Caption", [](TForm& f, const LayoutProperty& p,
                       LayoutBinder&) { f.window_->setWindowTitle(QString::fromStdString(StringValue(p))); }},
        {"Color",
         [](TForm& f, const LayoutProperty& p, LayoutBinder&) {
             QPalette palette = f.window_->palette();
             palette.setColor(QPalette::Window, QColor::fromRgb(ColorValue(p)));
             f.window_->setPalette(palette);
             f.window_->setAutoFillBackground(true);
         }},
        {"Hint", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.hint_ = StringValue(p); }},
        {"ShowHint", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.showHint_ = BoolValue(p); }},
        {"ScreenSnap", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.screenSnap_ = BoolValue(p); }},
        {"SnapBuffer", [](TForm& f, const LayoutProperty& p, LayoutBinder&) { f.snapBuffer_ = IntValue(p); }},
        {"OnShow", [](TForm& f, const LayoutProperty& p, LayoutBinder& b) { f.onShow_ = b.Handler<TNotifyEvent>(p); }},
        {"OnClose", [](TForm& f, const LayoutProperty& p, LayoutBinder& b) { f.onClose_ = b.Handler<TCloseEvent>(p); }},
        {"Font.Name",
         [](TForm& f, const LayoutProperty& p, LayoutBinder&) {
             // Starting from the window's current font keeps a height read earlier, so Font.Name
             // and Font.Height may come in either order.
             QFont font = f.window_->font();
             font.setFamily(QString::fromStdString(StringValue(p)));
             f.window_->setFont(font);
         }},
        {"Font.Height",
         [](TForm& f, const LayoutProperty& p, LayoutBinder&) {
             QFont font = f.window_->font();
             // The sign is dropped: -11 and 11 both give 11 pixels.
             font.setPixelSize(std::abs(IntValue(p)));
             f.window_->setFont(font);
         }},
        // No text is drawn with the form's font beyond what Qt draws itself.
        {"Font.Charset", [](TForm&, const LayoutProperty&, LayoutBinder&) {}},
        {"Font.Color", [](TForm&, const LayoutProperty&, LayoutBinder&) {}},
        {"Font.Style", [](TForm&, const LayoutProperty&, LayoutBinder&) {}},
    };
    auto setter = setters.find(property.name);
    if (setter == setters.end()) return false;
    setter->second(*this, property, binder);
    return true;
}

// The tooltip is set only here because it needs both Hint and ShowHint, which the layout may list
// in either order.
void TForm::Loaded() {
    window_->setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
    // Qt asks the window, not the control, whether tooltips show while it is inactive.
    window_->setAttribute(Qt::WA_AlwaysShowToolTips);
}

void TForm::InsertChild(TComponent& child) {
    if (auto* control = dynamic_cast<TControl*>(&child)) {
        control->Widget().setParent(window_.get());
        control->SetParentForm(this);
        // Removing the control first keeps it in clientAligned_ at most once; one aligned to
        // client again moves to the end. Realign also runs when a control has just left the list.
        control->OnAlignChanged([this, control](bool client) {
            std::erase(clientAligned_, control);
            if (client) clientAligned_.push_back(control);
            Realign();
        });
    }
    // Non-visual components (menus, dialogs, media components) belong to the form only.
}

}  // namespace platform
