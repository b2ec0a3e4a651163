/*
 * Takes one layout property per call, matches it by name and stores its value; the result tells
 * the caller whether the name was a setting.
 */
#include "playback/GraphSettings.h"

#include "platform/Exception.h"
#include "platform/Layout.h"
#include "platform/PropertyValues.h"

namespace playback {

bool GraphSettings::Apply(const platform::LayoutProperty& property) {
    const std::string& name = property.name;
    if (name == "Mode") {
        const std::string& value = platform::IdentifierValue(property);
        // Thrown before the assignment, so a refused mode leaves the old one in place; the message
        // names the layout line.
        if (value != "gmNormal")
            throw platform::ELayoutError("layout line " + std::to_string(property.line) + ": graph mode " + value +
                                         " is not available, only gmNormal");
        mode = TGraphMode::gmNormal;
    } else if (name == "AutoCreate")
        autoCreate = platform::BoolValue(property);
    else if (name == "Active")
        active = platform::BoolValue(property);
    else
        return false;
    return true;
}

}  // namespace playback
