/*
 * A tracer hook sees messages before they are posted and turns errors into InnerError notices.
 * WatchInnerErrors leaves a weak reference to the mailbox on the pipeline, and the hook climbs
 * from the posting element to find it. Errors from a pipeline that has no mailbox or is not
 * rendering are passed over.
 */
#include "engine/events/InnerErrorWatch.h"

#include "engine/events/EngineMailbox.h"
#include "engine/results/ErrorMapping.h"
#include "engine/GstPtr.h"

#include <gst/gsttracer.h>

namespace engine {

namespace {

struct ErrorTracer {
    GstTracer parent;
};
struct ErrorTracerClass {
    GstTracerClass parent;
};

GType ErrorTracerType();

const char* const kMailboxKey = "bivora-mailbox";

// An element inside a decodebin inside the pipeline takes two steps up; top holds a reference at
// each level.
std::shared_ptr<EngineMailbox> MailboxOf(GstElement* element) {
    // The outermost bin is the pipeline that carries the mailbox.
    GstObjectPtr<GstObject> top = ShareObject(GST_OBJECT(element));
    while (GstObject* parent = gst_object_get_parent(top.get())) top.reset(parent);
    auto* mailbox = static_cast<std::weak_ptr<EngineMailbox>*>(g_object_get_data(G_OBJECT(top.get()), kMailboxKey));
    return mailbox ? mailbox->lock() : nullptr;
}

void OnMessagePosted(GObject*, GstClockTime, GstElement* element, GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || !element) return;
    auto mailbox = MailboxOf(element);
    // This check only saves the parsing: PostRenderNotice tests again under its lock, as the
    // render may end in between.
    if (!mailbox || !mailbox->IsRendering()) return;
    GError* raw = nullptr;
    // Parsing hands out a copy of the error to free; the message still belongs to its poster.
    gst_message_parse_error(message, &raw, nullptr);
    ErrorPtr error(raw);
    mailbox->PostRenderNotice({RenderNotice::Kind::InnerError, nullptr, {}, ResultForError(error.get())});
}

void ErrorTracerClassInit(gpointer, gpointer) {}

void ErrorTracerInit(GTypeInstance* instance, gpointer) {
    // G_CALLBACK hides the signature from the compiler, so OnMessagePosted must keep the hook's
    // arguments: tracer, time, element, message.
    gst_tracing_register_hook(reinterpret_cast<GstTracer*>(instance), "element-post-message-pre",
                              G_CALLBACK(&OnMessagePosted));
}

GType ErrorTracerType() {
    static const GType type =
        g_type_register_static_simple(GST_TYPE_TRACER, "BivoraInnerErrorTracer", sizeof(ErrorTracerClass),
                                      &ErrorTracerClassInit, sizeof(ErrorTracer), &ErrorTracerInit, GTypeFlags(0));
    return type;
}

}  // namespace

// Creating the instance runs ErrorTracerInit, which registers the hook; a second instance would
// double each notice.
InnerErrorWatch::InnerErrorWatch() : tracer_(static_cast<GstObject*>(g_object_new(ErrorTracerType(), nullptr))) {}

// The tracing system keeps its own reference: the hook stays for the life of the process.
InnerErrorWatch::~InnerErrorWatch() = default;

void WatchInnerErrors(GstElement* pipeline, const std::shared_ptr<EngineMailbox>& mailbox) {
    g_object_set_data_full(G_OBJECT(pipeline), kMailboxKey, new std::weak_ptr<EngineMailbox>(mailbox),
                           [](gpointer data) { delete static_cast<std::weak_ptr<EngineMailbox>*>(data); });
}

}  // namespace engine
