// A top-level window built from its layout description: its components, handlers and placement.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QSize>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/Geometry.h"

class QTimer;
class QWidget;

namespace platform {

class FormWindow;
class TApplication;
class TControl;

class TForm : public TComponent {
public:
    explicit TForm(TApplication& application);
    ~TForm() override;

    virtual std::string ClassName() const = 0;
    // The Qt resource holding this form's layout description.
    virtual std::string LayoutResource() const = 0;

    // Reads the layout: children in order, every property, handlers and references bound.
    void Load();
    // Readies the main form's window before the loop runs. The system window itself is made at the
    // first showing, once placed: one made earlier can be placed only by its client area.
    void CreateHandle();

    // From hidden: runs OnShow before the window comes up, then shows it on top. From visible:
    // only brings it to the top.
    void Show();
    void Hide();
    bool Visible() const;
    // Minimised with the program, or brought back with it; neither runs OnShow.
    void Minimize();
    void Restore();
    bool Minimized() const;
    // Asks whether closing is allowed (always), runs OnClose, then ends the run (main form) or hides.
    void Close();

    // The outer frame, title bar and borders included.
    Rect BoundsRect() const;
    void MoveTo(Point topLeft);

    // A form without its own taskbar entry leaves the program's one entry to the main form.
    void SetTaskbarEntry(bool shown) { taskbarEntry_ = shown; }

    bool ShowHint() const { return showHint_; }
    TComponent* FindComponent(const std::string& name) const;
    QWidget& Window();
    TApplication& Application() const { return application_; }

    bool SetProperty(const LayoutProperty& property, LayoutBinder& binder) override;
    void InsertChild(TComponent& child) override;
    void Loaded() override;

protected:
    // Handlers the layout may bind by name; Event is the event's std::function type.
    template <typename Event, typename Handler>
    void PublishHandler(const std::string& name, Handler handler) {
        handlers_[name] = Event(std::move(handler));
    }
    // A field that the component of that name fills once the layout is read.
    template <typename T>
    void PublishField(const std::string& name, T*& field) {
        fields_.push_back({name, [&field](TComponent* c) { return (field = dynamic_cast<T*>(c)) != nullptr; }});
    }

private:
    struct Field {
        std::string name;
        std::function<bool(TComponent*)> assign;
    };

    void CreateChildren(TComponent& parent, const LayoutObject& object, LayoutBinder& binder);
    void ApplyProperties(TComponent& component, const LayoutObject& object, LayoutBinder& binder);
    TComponent* Resolve(const std::string& reference) const;
    void PlaceBeforeMapping();
    void ApplyGeometry();
    void Realign();
    void Snap();
    void StateChanged(Qt::WindowStates previous);
    void OpenMenuFromKeyboard();
    // Neither minimised, maximised nor full-screen: the only state whose moves snap and whose size is ours.
    bool NormalState() const;

    TApplication& application_;
    std::unique_ptr<FormWindow> window_;
    std::unique_ptr<QTimer> snapTimer_;
    std::unique_ptr<QTimer> frameTimer_;
    std::vector<std::unique_ptr<TComponent>> components_;  // in creation order
    std::vector<TControl*> clientAligned_;
    std::map<std::string, std::any> handlers_;
    std::vector<Field> fields_;

    Rect bounds_{0, 0, 320, 240};
    QSize requestedClient_;
    std::string hint_;  // the layout's outer frame until the window manager frames the window
    bool shownOnce_ = false;
    bool showHint_ = false;
    bool taskbarEntry_ = true;
    bool screenSnap_ = false;
    int snapBuffer_ = 10;
    TNotifyEvent onShow_;
    TCloseEvent onClose_;
};

}  // namespace platform
