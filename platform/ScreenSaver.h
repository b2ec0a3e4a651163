// Holds the screen saver and the display's power saving off while a video runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QDBusPendingCallWatcher;

namespace platform {

// The session's org.freedesktop.ScreenSaver service where the session bus has one; otherwise the
// X server's own screen saver, suspended through its screen saver extension. Released on
// destruction. The bus is asked without waiting for its answer, so a slow or absent service never
// stalls the GUI thread; neither way needs a timer.
class TScreenSaverInhibitor {
public:
    TScreenSaverInhibitor();
    ~TScreenSaverInhibitor();
    TScreenSaverInhibitor(const TScreenSaverInhibitor&) = delete;
    TScreenSaverInhibitor& operator=(const TScreenSaverInhibitor&) = delete;

    // Nothing when already held or asked for; reason is shown by desktops that list who inhibits.
    void Inhibit(const std::string& reason);
    void Release();
    // True while a hold is in force: from the bus's answer, or at once through the X server.
    bool Inhibited() const { return how_ == Held::SessionService || how_ == Held::XServer; }

    // Raised on the GUI thread when neither the session's service nor the X server held it.
    std::function<void()> OnInhibitFailed;

private:
    enum class Held { Not, AskingSession, SessionService, XServer };
    void SessionAnswered(QDBusPendingCallWatcher* answer);
    void HoldThroughXServer();
    bool SuspendXServerSaver(bool suspend);

    Held how_ = Held::Not;
    bool wanted_ = false;
    std::uint32_t cookie_ = 0;
    std::unique_ptr<QDBusPendingCallWatcher> pending_;
};

}  // namespace platform
