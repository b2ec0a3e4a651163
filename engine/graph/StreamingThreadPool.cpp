#include "engine/graph/StreamingThreadPool.h"

namespace {

struct BivoraStreamingThreadPool {
    GstTaskPool parent;
};

struct BivoraStreamingThreadPoolClass {
    GstTaskPoolClass parent_class;
};

// The element a task streams for, held weakly on the task, to report a thread that could not be made.
GQuark OwnerQuark() {
    static const GQuark quark = g_quark_from_static_string("bivora-task-owner");
    return quark;
}

void ReportNoThread(GstTask* task, const GError* error) {
    auto* owner = static_cast<GWeakRef*>(g_object_get_qdata(G_OBJECT(task), OwnerQuark()));
    GstElement* element = owner ? GST_ELEMENT(g_weak_ref_get(owner)) : nullptr;
    if (!element) return;
    GST_ELEMENT_ERROR(element, CORE, THREAD, ("A streaming thread could not be started."),
                      ("%s", error ? error->message : "no reason given"));
    gst_object_unref(element);
}

}  // namespace

G_DEFINE_TYPE(BivoraStreamingThreadPool, bivora_streaming_thread_pool, GST_TYPE_TASK_POOL)

namespace {

struct ThreadStart {
    GstTaskPoolFunction function;
    gpointer data;
};

gpointer RunTask(gpointer start) {
    const ThreadStart task = *static_cast<ThreadStart*>(start);
    g_free(start);
    task.function(task.data);
    return nullptr;
}

// Called by the task with its object lock held, just after it marked itself running and took a
// reference for the thread: on failure both are undone here, as the thread would have done on its way out.
gpointer Push(GstTaskPool*, GstTaskPoolFunction function, gpointer data, GError** error) {
    auto* start = g_new(ThreadStart, 1);
    *start = {function, data};
    GError* failure = nullptr;
    GThread* thread = g_thread_try_new("streaming", &RunTask, start, &failure);
    if (thread) return thread;
    g_free(start);
    if (GST_IS_TASK(data)) {
        GstTask* task = GST_TASK(data);
        ReportNoThread(task, failure);
        task->running = FALSE;
        gst_object_unref(task);
    }
    g_propagate_error(error, failure);
    return nullptr;
}

void Join(GstTaskPool*, gpointer thread) {
    if (thread) g_thread_join(static_cast<GThread*>(thread));
}

void DisposeHandle(GstTaskPool*, gpointer thread) {
    if (thread) g_thread_unref(static_cast<GThread*>(thread));
}

// No threads are kept between tasks, so there is nothing to prepare or clean up.
void Nothing(GstTaskPool*, GError**) {}
void NothingToClean(GstTaskPool*) {}

}  // namespace

static void bivora_streaming_thread_pool_class_init(BivoraStreamingThreadPoolClass* klass) {
    auto* pool = GST_TASK_POOL_CLASS(klass);
    pool->prepare = &Nothing;
    pool->cleanup = &NothingToClean;
    pool->push = &Push;
    pool->join = &Join;
    pool->dispose_handle = &DisposeHandle;
}

static void bivora_streaming_thread_pool_init(BivoraStreamingThreadPool*) {}

namespace engine {

GstTaskPool* NewStreamingThreadPool() {
    auto* pool = GST_TASK_POOL(g_object_new(bivora_streaming_thread_pool_get_type(), nullptr));
    gst_object_ref_sink(pool);
    return pool;
}

void TakeThreadsFrom(GstTaskPool* pool, GstMessage* streamStatus) {
    GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(streamStatus, &type, &owner);
    const GValue* object = gst_message_get_stream_status_object(streamStatus);
    if (type != GST_STREAM_STATUS_TYPE_CREATE || !object || !G_VALUE_HOLDS(object, GST_TYPE_TASK)) return;
    auto* task = GST_TASK(g_value_get_object(object));
    auto* ownerRef = g_new0(GWeakRef, 1);
    g_weak_ref_init(ownerRef, owner);
    g_object_set_qdata_full(G_OBJECT(task), OwnerQuark(), ownerRef, [](gpointer ref) {
        g_weak_ref_clear(static_cast<GWeakRef*>(ref));
        g_free(ref);
    });
    gst_task_set_pool(task, pool);
}

}  // namespace engine
