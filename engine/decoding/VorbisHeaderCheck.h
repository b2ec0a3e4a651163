// Vorbis decoders never see an identification header whose format the audio layer cannot hold.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace engine {

class EngineMailbox;

// Applies to every Vorbis decoder the decoding bin creates from now on: a damaged header never
// reaches the decoder. While the graph renders, the render fails with the invalid-data code;
// afterwards (a new header in mid-play) the decoder posts a decode error.
void RefuseDamagedVorbisHeaders(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox);

}  // namespace engine
