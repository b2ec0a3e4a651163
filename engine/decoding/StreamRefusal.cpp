/*
 * Puts a caller's probe on the sink pad of chosen decoders and lets that probe refuse the stream.
 * A signal handler inspects elements as the bin gains them, so CheckDecoderInputs has to run
 * before the decoders appear. The mark that RefuseStream leaves on the pad is what IsRefused reads
 * on later data.
 */
#include "engine/decoding/StreamRefusal.h"

#include "engine/events/EngineMailbox.h"
#include "engine/GstPtr.h"
#include "engine/PadProbe.h"

namespace engine {

namespace {

const char* const kRefusedKey = "bivora-stream-refused";

// One per CheckDecoderInputs call, owned by its signal connection. The mailbox link is weak, so
// neither this nor a probe keeps the mailbox alive.
struct InputWatch {
    MailboxLink mailbox;
    bool (*watches)(GstElement*, GstPad*);
    GstPadProbeCallback check;
};

// The signal also reports elements added to nested bins, which is how decoders inside a decodebin
// are found.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    const auto& watch = *static_cast<InputWatch*>(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER)) return;
    PadPtr input(gst_element_get_static_pad(element, "sink"));
    if (!input || !watch.watches(element, input.get())) return;
    // The decoder's own pad: the check stays as long as the decoder does.
    InstallForPadLifetime(input.get(),
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                          GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          watch.check, new MailboxLink(watch.mailbox),
                          [](gpointer link) { delete static_cast<MailboxLink*>(link); });
}

}  // namespace

void CheckDecoderInputs(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox,
                        bool (*watches)(GstElement* decoder, GstPad* input), GstPadProbeCallback check) {
    g_signal_connect_data(
        decodingBin, "deep-element-added", G_CALLBACK(&OnElementAdded), new InputWatch{mailbox, watches, check},
        [](gpointer watch, GClosure*) { delete static_cast<InputWatch*>(watch); }, GConnectFlags(0));
}

void RefuseStream(GstPad* decoderInput, const char* text, const std::string& detail, const MailboxLink& mailbox) {
    // Marked before either report, so the refusal holds even when nobody can be told. Any non-null
    // value would do, and nothing here clears it.
    g_object_set_data(G_OBJECT(decoderInput), kRefusedKey, GINT_TO_POINTER(1));
    // decodebin drops the errors of an element it is still setting up, and it has already offered the
    // decoder's output as a stream: a render hears of it directly and fails.
    auto listening = mailbox.lock();
    // A mailbox already gone counts as not rendering, and the error then goes out as the decoder's
    // message.
    if (listening && listening->IsRendering()) {
        listening->PostRenderNotice({RenderNotice::Kind::Error, nullptr, {}, result::InvalidData});
        return;
    }
    GstObjectPtr<GstElement> decoder(gst_pad_get_parent_element(decoderInput));
    // A pad already taken off its decoder has no parent to post from.
    if (!decoder) return;
    ErrorPtr error(g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, text));
    gst_element_post_message(decoder.get(),
                             gst_message_new_error(GST_OBJECT(decoder.get()), error.get(), detail.c_str()));
}

bool IsRefused(GstPad* decoderInput) {
    return g_object_get_data(G_OBJECT(decoderInput), kRefusedKey) != nullptr;
}

}  // namespace engine
