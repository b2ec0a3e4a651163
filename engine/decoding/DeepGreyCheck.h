// Grey pictures deeper than 8 bits go to no decoder that cannot deliver them: libav's crashes on them.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace engine {

class EngineMailbox;

// True for caps whose pictures have no colour and more than 8 bits of grey (a parser's chroma-format and bit
// depth, as H.265 monochrome streams have them).
bool CarriesDeepGrey(const GstCaps* caps);

// Applies to the decoding bin from now on. Such a stream at the start is given only to a decoder that outputs more
// than 8 bits and is not libav's; with none, it is undecodable like any stream without a decoder, and the rest of
// the file plays. A stream that turns to it later, in such a decoder, is refused at the decoder's input from there
// on, as a damaged stream is.
void RefuseDeepGreyPictures(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox);

}  // namespace engine
