// Holds the screen saver and the display's power saving off while a video runs.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The session's org.freedesktop.ScreenSaver service where the session bus has one; otherwise the
// X server's own screen saver, suspended through its screen saver extension. Released on
// destruction. Neither way needs a timer.
class TScreenSaverInhibitor {
public:
    TScreenSaverInhibitor() = default;
    ~TScreenSaverInhibitor() { Release(); }
    TScreenSaverInhibitor(const TScreenSaverInhibitor&) = delete;
    TScreenSaverInhibitor& operator=(const TScreenSaverInhibitor&) = delete;

    // Nothing when already held; reason is shown by desktops that list who inhibits.
    void Inhibit(const std::string& reason);
    void Release();
    bool Inhibited() const { return how_ != Held::Not; }

private:
    enum class Held { Not, SessionService, XServer };
    bool InhibitThroughSession(const std::string& reason);
    bool SuspendXServerSaver(bool suspend);

    Held how_ = Held::Not;
    std::uint32_t cookie_ = 0;
};

} // namespace platform
