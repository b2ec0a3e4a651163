// The cores this process may run on: fewer than the machine's when it is pinned to some of them.
#pragma once

namespace pixels {

// At least 1.
unsigned UsableCores();

}  // namespace pixels
