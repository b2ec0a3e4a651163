#include "playback/FilterGraph.h"

#include <set>
#include <string>

namespace playback {

bool TFilterGraph::SetProperty(const platform::LayoutProperty& property, platform::LayoutBinder&) {
    static const std::set<std::string> kSettings = {"Mode", "AutoCreate", "Active", "GraphEdit", "LinearVolume", "LogFile"};
    return kSettings.count(property.name) > 0;
}

} // namespace playback
