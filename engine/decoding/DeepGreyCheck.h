// No decoder is given grey pictures deeper than 8 bits: GStreamer has no format for them, and libav's crashes.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace engine {

class EngineMailbox;

// True for caps whose pictures have no colour and more than 8 bits of grey (a parser's chroma-format and bit
// depth, as H.265 monochrome streams have them).
bool CarriesDeepGrey(const GstCaps* caps);

// Applies to the decoding bin from now on. Such a stream at the start gets no decoder: it is undecodable, like any
// stream without one, and the rest of the file plays. A stream that turns to it later is refused at the decoder's
// input from there on, as a damaged stream is.
void RefuseDeepGreyPictures(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox);

}  // namespace engine
