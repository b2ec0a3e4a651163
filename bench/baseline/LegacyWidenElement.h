// The X11 renderer's BGR to BGRx widening element before it scaled, for the bench's baseline chain.
#pragma once

namespace bench {

inline constexpr const char* kLegacyWidenFactory = "bivoralegacywiden";

void RegisterLegacyWidenElement();

}  // namespace bench
