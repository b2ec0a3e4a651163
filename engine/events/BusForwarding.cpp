#include "engine/events/BusForwarding.h"

#include "engine/results/ErrorMapping.h"
#include "engine/events/ProviderEventMessage.h"
#include "engine/graph/StreamingThreadPool.h"

#include <gst/pbutils/missing-plugins.h>

namespace engine {

namespace {

void ForwardError(EngineMailbox& mailbox, GstMessage* message) {
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    ErrorPtr error(raw);
    const HResult code = ResultForError(error.get());
    // While a render waits, the failure is its answer; afterwards it is the error-abort event.
    if (mailbox.IsRendering())
        mailbox.PostRenderNotice({RenderNotice::Kind::Error, nullptr, {}, code});
    else
        mailbox.PostEvent({event_code::ErrorAbort, code, 0});
}

void ForwardElementMessage(EngineMailbox& mailbox, GstMessage* message) {
    if (gst_is_missing_plugin_message(message)) {
        mailbox.PostRenderNotice({RenderNotice::Kind::StreamUnrendered, nullptr, {}, result::UnsupportedStream});
        return;
    }
    if (auto event = ProviderEventFrom(message)) mailbox.PostEvent(*event);
}

// What the handler keeps for as long as it is installed.
struct Forwarding {
    std::shared_ptr<EngineMailbox> mailbox;
    GstObjectPtr<GstTaskPool> threads{NewStreamingThreadPool()};
};

GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto& forwarding = *static_cast<Forwarding*>(data);
    auto& mailbox = *forwarding.mailbox;
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            ForwardError(mailbox, message);
            break;
        case GST_MESSAGE_EOS:
            mailbox.PostEvent({event_code::Complete, 0, 0});
            break;
        case GST_MESSAGE_NEW_CLOCK:
            mailbox.PostEvent({event_code::ClockChanged, 0, 0});
            break;
        case GST_MESSAGE_ELEMENT:
            ForwardElementMessage(mailbox, message);
            break;
        case GST_MESSAGE_STREAM_STATUS:
            // Posted on the thread that makes the task, before the task asks for its thread.
            TakeThreadsFrom(forwarding.threads.get(), message);
            break;
        default:
            break;
    }
    // A sync handler that drops a message owns it: the bus does not release it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace

void ForwardBusMessages(GstBus* bus, std::shared_ptr<EngineMailbox> mailbox) {
    gst_bus_set_sync_handler(bus, &OnBusMessage, new Forwarding{std::move(mailbox)},
                             [](gpointer data) { delete static_cast<Forwarding*>(data); });
}

}  // namespace engine
