// The C++ state of one of our GObject elements, held inside its instance struct: made in init, gone in finalize.
#pragma once

#include <cstddef>
#include <new>

namespace engine {

// GObject allocates and zeroes the instance struct itself, so its C++ members cannot be constructed there; this
// member is raw storage that init constructs in place and finalize destroys, the one way every element of ours
// owns its state.
template <typename State>
class ElementState {
public:
    void Construct() { new (&storage_) State(); }
    void Destroy() { Get().~State(); }
    State& Get() { return *std::launder(reinterpret_cast<State*>(&storage_)); }

private:
    alignas(State) std::byte storage_[sizeof(State)];
};

}  // namespace engine
