/*
 * Registers a GStreamer tracer whose hook sees stream-status messages as elements post them, and
 * keeps a list of the threads that have entered a task but not left it. The hook runs on the
 * posting threads while ThreadsInside reads from the test's, so both take the record's lock.
 */
#include "StreamingThreadWatch.h"

#include <gst/gsttracer.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace test_support {

namespace {

struct ThreadRecord {
    std::mutex lock;
    std::vector<std::pair<GThread*, std::string>> threads;
};

// The parent structure must stay the first member: GObject and the casts here treat a pointer to
// one as a pointer to the other.
struct WatchTracer {
    GstTracer parent;
    ThreadRecord* inside;
};
struct WatchTracerClass {
    GstTracerClass parent;
};

// The name is a copy that has to be freed. A message sent by a pad adds the pad's name, as in
// "queue0:src"; otherwise the element's name stands alone.
std::string ThreadLabel(GstMessage* message, GstElement* owner) {
    gchar* ownerName = gst_object_get_name(GST_OBJECT(owner));
    std::string label = ownerName ? ownerName : "?";
    g_free(ownerName);
    if (GST_IS_PAD(GST_MESSAGE_SRC(message))) label += ":" + std::string(GST_PAD_NAME(GST_MESSAGE_SRC(message)));
    return label;
}

void OnMessagePosted(GObject* self, GstClockTime, GstElement* element, GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS) return;
    GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
    GstElement* owner = nullptr;
    // The parsed owner is borrowed from the message, so it is not unreferenced.
    gst_message_parse_stream_status(message, &type, &owner);
    // Bins post their children's messages again: count each at its owner only.
    if (owner != element) return;
    ThreadRecord& inside = *reinterpret_cast<WatchTracer*>(self)->inside;
    std::lock_guard<std::mutex> hold(inside.lock);
    // Enter and leave are posted by the streaming thread itself, which is why g_thread_self
    // identifies the entry to add or remove.
    if (type == GST_STREAM_STATUS_TYPE_ENTER) {
        inside.threads.emplace_back(g_thread_self(), ThreadLabel(message, owner));
    } else if (type == GST_STREAM_STATUS_TYPE_LEAVE) {
        auto it = std::find_if(inside.threads.begin(), inside.threads.end(),
                               [](const auto& entry) { return entry.first == g_thread_self(); });
        // A thread that entered before the hook existed has no entry, and its leave is ignored.
        // Erasing keeps the others in order of entry.
        if (it != inside.threads.end()) inside.threads.erase(it);
    }
}

void WatchTracerClassInit(gpointer, gpointer) {}

void WatchTracerInit(GTypeInstance* instance, gpointer) {
    // Never deleted, because the hook can still fire after the watch object is gone.
    reinterpret_cast<WatchTracer*>(instance)->inside = new ThreadRecord();
    gst_tracing_register_hook(reinterpret_cast<GstTracer*>(instance), "element-post-message-pre",
                              G_CALLBACK(&OnMessagePosted));
}

GType WatchTracerType() {
    // A type name can be registered only once per process; the static makes later watches reuse
    // the type.
    static const GType type =
        g_type_register_static_simple(GST_TYPE_TRACER, "BivoraStreamingThreadTracer", sizeof(WatchTracerClass),
                                      &WatchTracerClassInit, sizeof(WatchTracer), &WatchTracerInit, GTypeFlags(0));
    return type;
}

}  // namespace

StreamingThreadWatch::StreamingThreadWatch()
    : tracer_(static_cast<GstObject*>(g_object_new(WatchTracerType(), nullptr))) {}

// The tracing system keeps its own reference, and with it the record, until the process ends.
StreamingThreadWatch::~StreamingThreadWatch() {
    gst_object_unref(tracer_);
}

// Returns copies of the labels, so the caller holds no lock while using them; the list may be out
// of date by then.
std::vector<std::string> StreamingThreadWatch::ThreadsInside() const {
    auto& inside = *reinterpret_cast<WatchTracer*>(tracer_)->inside;
    std::lock_guard<std::mutex> hold(inside.lock);
    std::vector<std::string> labels;
    for (const auto& entry : inside.threads) labels.push_back(entry.second);
    return labels;
}

}  // namespace test_support
