/*
 * Words the two kinds of start-up failure: an exception caught in main, and a display that does
 * not answer. StartupErrorText joins the kind, the place if known and the message, using the two
 * helpers below.
 */
#include "app/StartupError.h"

#include <cxxabi.h>

#include <memory>
#include <optional>
#include <source_location>
#include <typeinfo>

#include "engine/results/EngineError.h"
#include "platform/Exception.h"

namespace {

// Uses the runtime type, so an error caught as std::exception is still named by its own class. The
// demangled name is allocated with malloc, hence free as the deleter.
std::string KindOf(const std::exception& error) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), &std::free);
    std::string kind = status == 0 && name ? name.get() : typeid(error).name();
    // Drops the namespaces: "engine::EDirectShowException" becomes "EDirectShowException".
    auto colon = kind.rfind("::");
    return colon == std::string::npos ? kind : kind.substr(colon + 2);
}

std::optional<std::source_location> WhereOf(const std::exception& error) {
    if (auto* own = dynamic_cast<const platform::Exception*>(&error)) return own->Where();
    if (auto* engineError = dynamic_cast<const engine::EDirectShowException*>(&error)) return engineError->Where();
    return std::nullopt;
}

}  // namespace

std::string StartupErrorText(const std::exception& error) {
    std::string text = "Exception " + KindOf(error) + " in module BivoraMediaPlayer";
    if (auto where = WhereOf(error))
        text += " at " + std::string(where->file_name()) + ":" + std::to_string(where->line()) + " (" +
                where->function_name() + ")";
    return text + ".\n" + error.what();
}

std::string NoDisplayText(const char* display) {
    // An empty DISPLAY is reported like an unset one.
    const std::string where = display && *display ? std::string("no X server answers at DISPLAY=") + display
                                                  : std::string("DISPLAY is not set");
    return "BivoraMediaPlayer needs an X11 display (XWayland in a Wayland session): " + where + ".";
}
