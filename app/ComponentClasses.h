// Registers every component class the layouts may name.
#pragma once

namespace engine {
struct EngineSeams;
}
namespace platform {
class ClassRegistry;
}

// The media components are made with the test seams they act on.
void RegisterComponentClasses(platform::ClassRegistry& classes, const engine::EngineSeams& seams);
