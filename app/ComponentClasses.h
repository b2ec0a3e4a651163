// Registers every component class the layouts may name.
#pragma once

namespace platform {
class ClassRegistry;
}

void RegisterComponentClasses(platform::ClassRegistry& classes);
