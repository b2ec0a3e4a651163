#include "engine/decoding/StreamRefusal.h"

#include "engine/events/EngineMailbox.h"
#include "engine/GstPtr.h"

namespace engine {

namespace {
const char* const kRefusedKey = "bivora-stream-refused";
}  // namespace

void RefuseStream(GstPad* decoderInput, const char* text, const std::string& detail,
                  const std::weak_ptr<EngineMailbox>& mailbox) {
    g_object_set_data(G_OBJECT(decoderInput), kRefusedKey, GINT_TO_POINTER(1));
    // decodebin drops the errors of an element it is still setting up, and it has already offered the
    // decoder's output as a stream: a render hears of it directly and fails.
    auto listening = mailbox.lock();
    if (listening && listening->IsRendering()) {
        listening->PostRenderNotice({RenderNotice::Kind::Error, nullptr, {}, result::InvalidData});
        return;
    }
    GstObjectPtr<GstElement> decoder(gst_pad_get_parent_element(decoderInput));
    if (!decoder) return;
    ErrorPtr error(g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, text));
    gst_element_post_message(decoder.get(),
                             gst_message_new_error(GST_OBJECT(decoder.get()), error.get(), detail.c_str()));
}

bool IsRefused(GstPad* decoderInput) {
    return g_object_get_data(G_OBJECT(decoderInput), kRefusedKey) != nullptr;
}

}  // namespace engine
