// The application object: title, forms, the message loop and the default handling of errors.
#pragma once

#include <QApplication>
#include <QMargins>
#include <optional>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Screen.h"

namespace platform {

class TForm;

class TApplication : public QApplication {
public:
    // A trace path appends a line per dialog and handler call to that file (for tests); empty: no trace.
    TApplication(int& argc, char** argv, const std::string& tracePath = {});
    ~TApplication() override;

    // The one application object of the process (Qt's own instance).
    static TApplication& Current();

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    ClassRegistry& Classes() { return classes_; }
    TScreen& Screen() { return screen_; }
    TForm* MainForm() const { return mainForm_; }
    TForm* FindForm(const std::string& name) const;

    // Makes a form, sets the program's reference to it before its layout is read, and reads it.
    // The first form made is the main form; its system window is created at once, still hidden.
    template <typename Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>(*this);
        reference = form.get();
        forms_.push_back(std::move(form));
        FormCreated(*reference);
    }

    // Shows the main form, runs the message loop until Terminate, then destroys the forms,
    // the last created first. Returns the loop's exit code.
    int Run();
    void Terminate();

    // The program's windows go off the screen together and come back together: minimising one
    // minimises the others, and restoring the main form restores them.
    void FormMinimizedChanged(TForm& form, bool minimized);
    // The window of the form last active, while it is visible: dialogs belong to it and open on its
    // monitor, even once a dialog before them has taken the activation away.
    QWidget* ActiveFormWindow() const;
    void FormActivated(TForm& form) { lastActive_ = &form; }

    // The frame the window manager will draw around a form, asked once before the first showing;
    // none when it does not say (no window manager draws none).
    QMargins WindowFrame();

    // Runs an event handler; an error that leaves it is shown in the exception box and the loop goes on.
    template <typename Handler>
    void Invoke(Handler&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& error) {
            HandleException(error);
        } catch (...) {
            HandleUnknownException();
        }
    }
    void HandleException(const std::exception& error) noexcept;

    // Test seam: with BIVORA_TEST_TRACE naming a file, the program appends one line per
    // observable step (handlers run, dialogs shown) so tests driving it from outside can check them.
    void Trace(std::string_view line);
    bool Tracing() const { return trace_.is_open(); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void FormCreated(TForm& form);
    void HandleUnknownException() noexcept;

    std::string title_;
    ClassRegistry classes_;
    TScreen screen_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    std::optional<QMargins> windowFrame_;
    TForm* lastActive_ = nullptr;
    std::mutex traceLock_;
    std::ofstream trace_;
};

}  // namespace platform
