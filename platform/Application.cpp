#include "platform/Application.h"

#include <QWidget>
#include <cstdlib>

#include "platform/BlockedClose.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

namespace platform {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Closing the last visible window must not end the loop: only the main form's close does.
    setQuitOnLastWindowClosed(false);
    if (const char* path = std::getenv("BIVORA_TEST_TRACE"); path && *path) trace_.open(path, std::ios::app);
    blockedClose_ = std::make_unique<BlockedClose>(
        [this](unsigned long windowId) -> TForm* {
            for (const auto& form : forms_)
                if (form->Window().internalWinId() == windowId) return form.get();
            return nullptr;
        },
        [this](TForm& form) { Invoke([&form] { form.Close(); }); });
    installNativeEventFilter(blockedClose_.get());
}

TApplication::~TApplication() {
    removeNativeEventFilter(blockedClose_.get());
    while (!forms_.empty()) forms_.pop_back();
}

TApplication& TApplication::Current() { return *static_cast<TApplication*>(QCoreApplication::instance()); }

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

// exit(), not quit(): Qt 6's quit first asks every window to close, which would run the main
// form's close handler a second time.
void TApplication::Terminate() { exit(0); }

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
    } catch (...) {
    }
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

} // namespace platform
