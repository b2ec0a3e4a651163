#include "platform/Application.h"

#include <QPixmapCache>
#include <QWidget>

#include "platform/AccessibleRoles.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/FrameExtents.h"
#include "platform/SharedStandardIcons.h"

namespace platform {

namespace {

// Enough for the menus', boxes' and file dialog's icons at a time.
constexpr int kPixmapCacheKiB = 1024;

}  // namespace

TApplication::TApplication(int& argc, char** argv, const std::string& tracePath) : QApplication(argc, argv) {
    // Closing the last visible window must not end the loop: only the main form's close does.
    setQuitOnLastWindowClosed(false);
    // Qt caches the scaled pixmaps of icons under keys of those icons, and dialogs that made theirs afresh left
    // keys no later dialog hits: a small cache keeps what such dialogs leave behind small, where the default
    // 10 MB grew some 45 KB with each open. Emptying the cache after each dialog instead leaked its keys: Qt 6.4
    // lets go of a key only in its flush, which an emptying cancels. The standard icons, most of a dialog's,
    // are made once for the run.
    QPixmapCache::setCacheLimit(kPixmapCacheKiB);
    setStyle(new SharedStandardIcons);  // the application owns it
    InstallAccessibleRoles();
    if (!tracePath.empty()) trace_.open(tracePath, std::ios::app);
}

TApplication::~TApplication() {
    while (!forms_.empty()) forms_.pop_back();
}

TApplication& TApplication::Current() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

TForm* TApplication::FindForm(const std::string& name) const {
    for (const auto& form : forms_)
        if (form->Name() == name) return form.get();
    return nullptr;
}

void TApplication::FormCreated(TForm& form) {
    form.Load();
    if (!mainForm_) {
        mainForm_ = &form;
        form.CreateHandle();
    }
}

int TApplication::Run() {
    if (mainForm_) mainForm_->Show();
    int code = exec();
    while (!forms_.empty()) forms_.pop_back();
    return code;
}

void TApplication::FormMinimizedChanged(TForm& form, bool minimized) {
    if (minimized) {
        for (const auto& other : forms_)
            if (other.get() != &form) other->Minimize();
    } else if (&form == mainForm_) {
        for (const auto& other : forms_)
            if (other.get() != &form) other->Restore();
        // The main form came back by the user's hand: it stays the active one.
        form.Window().activateWindow();
    }
}

QWidget* TApplication::ActiveFormWindow() const {
    QWidget* active = QApplication::activeWindow();
    for (const auto& form : forms_)
        if (&form->Window() == active) return active;
    return lastActive_ && lastActive_->Visible() ? &lastActive_->Window() : nullptr;
}

QMargins TApplication::WindowFrame() {
    if (!windowFrame_) windowFrame_ = ProbeFrameExtents().value_or(QMargins());
    return *windowFrame_;
}

// exit(), not quit(): Qt 6's quit first asks every window to close, which would run the main
// form's close handler a second time.
void TApplication::Terminate() {
    exit(0);
}

void TApplication::HandleException(const std::exception& error) noexcept {
    try {
        ShowExceptionBox(error.what());
    } catch (...) {
        // Nothing is left to report with.
    }
}

void TApplication::HandleUnknownException() noexcept {
    try {
        ShowExceptionBox("An unknown error occurred");
    } catch (...) {}
}

void TApplication::Trace(std::string_view line) {
    std::lock_guard guard(traceLock_);
    if (!trace_.is_open()) return;
    trace_ << line << '\n';
    trace_.flush();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Exceptions must never cross Qt's event loop; handlers go through Invoke, this is the last guard.
    bool handled = false;
    Invoke([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace platform
