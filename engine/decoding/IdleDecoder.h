// The decoder behind a stream that nobody plays: its input is dropped, so it decodes nothing.
#pragma once

#include "engine/PadProbe.h"

namespace engine {

// decoded is a pad of the decoding bin. The stream's events still pass (its end, flushes), so the graph
// ends and seeks as before; the owner gives the decoder its input back when it goes. Holds nothing when
// no decoder stands behind the pad (a subtitle stream, say, which costs nothing to pass on).
PadProbe IdleDecoderBehind(GstPad* decoded);

}  // namespace engine
