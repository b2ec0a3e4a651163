// A stream refused at a decoder's input: marked on the pad, and the graph told in the way it listens at the time.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

namespace engine {

class EngineMailbox;

// A check at a decoder's input gets one as its probe data: the graph's mailbox, for RefuseStream.
using MailboxLink = std::weak_ptr<EngineMailbox>;

// From now on each decoder the decoding bin adds, and `watches` picks, gets `check` as a probe on its input
// (buffers, buffer lists and downstream events) for as long as the decoder lives, with a MailboxLink as data.
void CheckDecoderInputs(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox,
                        bool (*watches)(GstElement* decoder, GstPad* input), GstPadProbeCallback check);

// Marks the decoder's input refused. A render waiting on the graph fails with the invalid-data code; once it
// plays, the decoder posts a decode error with the text (the user's) and the detail (the log's).
void RefuseStream(GstPad* decoderInput, const char* text, const std::string& detail, const MailboxLink& mailbox);

// True once RefuseStream marked the pad: nothing more of the stream is to reach the decoder.
bool IsRefused(GstPad* decoderInput);

}  // namespace engine
