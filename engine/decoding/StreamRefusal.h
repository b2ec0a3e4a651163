// A stream refused at a decoder's input: marked on the pad, and the graph told in the way it listens at the time.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

namespace engine {

class EngineMailbox;

// Marks the decoder's input refused. A render waiting on the graph fails with the invalid-data code; once it
// plays, the decoder posts a decode error with the text (the user's) and the detail (the log's).
void RefuseStream(GstPad* decoderInput, const char* text, const std::string& detail,
                  const std::weak_ptr<EngineMailbox>& mailbox);

// True once RefuseStream marked the pad: nothing more of the stream is to reach the decoder.
bool IsRefused(GstPad* decoderInput);

}  // namespace engine
