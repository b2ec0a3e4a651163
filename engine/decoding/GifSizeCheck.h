// A GIF's declared size checked before GdkPixbuf takes the file: it makes the whole canvas at once, at four
// bytes a pixel, however few bytes the file has.
#pragma once

#include <gst/gst.h>

#include "engine/decoding/StreamRefusal.h"

namespace engine {

// The picture decoder's input: a GIF larger than the player shows is refused before the decoder sees it.
void CheckGifSize(GstPad* decoderInput, const MailboxLink& mailbox);

}  // namespace engine
