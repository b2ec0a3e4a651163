// Threads for the engine graph's streaming tasks: one each, and a thread that cannot be made is an error.
#pragma once

#include <gst/gst.h>

namespace engine {

// GStreamer's own pool queues a task whose thread could not be made and leaves it marked as running:
// the task then starts on whatever thread frees up later, or never, and stopping it waits for ever.
// This pool gives each task a thread of its own; when none can be made, the task is left not running
// (stopping it waits for nothing) and its element posts a CORE THREAD error, so the graph fails at once.

// A new pool (full reference).
GstTaskPool* NewStreamingThreadPool();

// For a stream-status message of a task being created: the task takes its threads from pool.
void TakeThreadsFrom(GstTaskPool* pool, GstMessage* streamStatus);

}  // namespace engine
