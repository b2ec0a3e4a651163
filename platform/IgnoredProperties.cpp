// The layout properties accepted and read into nothing: their values ask for nothing the program does.
#include "platform/IgnoredProperties.h"

#include <string_view>

#include "platform/LayoutBinder.h"
#include "platform/PropertyValues.h"

namespace platform {

namespace {

// Which check a value gets: the switch in ReadIgnoredProperty turns each kind into one call, so a
// new kind needs a case there.
enum class ValueKind { Bool, Int, String, Handler };

// A property is matched by className and name together, so the same name in another class is not
// ignored.
struct IgnoredProperty {
    std::string_view className;
    std::string_view name;
    ValueKind kind;
    // Why reading it into nothing is what the layout asks: the value the shipped layout gives.
    std::string_view reason;
};

// The views refer to string literals, which live as long as the program, so the table owns
// nothing.
constexpr IgnoredProperty kIgnored[] = {
    {"TFilterGraph", "GraphEdit", ValueKind::Bool, "False: the engine graph is not published for outside viewers"},
    {"TFilterGraph", "LinearVolume", ValueKind::Bool,
     "False: the volume goes to the engine on its own scale, and the program never changes it"},
    {"TFilterGraph", "LogFile", ValueKind::String, "empty: the engine keeps no log"},
    {"TDSVideoWindowEx2", "DigitalZoom", ValueKind::Int, "0: no zoom, the whole frame is shown"},
    {"TDSVideoWindowEx2", "AutoHideCursor", ValueKind::Int, "0: the pointer is never hidden over the surface"},
    {"TDSVideoWindowEx2", "OnOverlayVisible", ValueKind::Handler,
     "the surface never raises it, and the main window's handler for it does nothing"},
};

}  // namespace

bool ReadIgnoredProperty(const std::string& className, const LayoutProperty& property, const LayoutBinder& binder) {
    for (const IgnoredProperty& ignored : kIgnored) {
        if (ignored.className != className || ignored.name != property.name) continue;
        switch (ignored.kind) {
            case ValueKind::Bool:
                // Called for its check alone; the value it returns is dropped.
                BoolValue(property);
                break;
            case ValueKind::Int:
                IntValue(property);
                break;
            case ValueKind::String:
                StringValue(property);
                break;
            case ValueKind::Handler:
                // Throws ELayoutError unless the value is an identifier that names a published
                // handler; whether that handler fits the event is not checked.
                binder.CheckHandlerExists(property);
                break;
        }
        return true;
    }
    // Not in the table: the property is left for the caller to deal with.
    return false;
}

}  // namespace platform
