// Tells which streaming threads are inside an element's task right now, anywhere in the process.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

namespace test_support {

// A thread of a pad's task (or an audio sink's ring buffer) announces itself with a stream-status
// message when it enters and when it leaves; joining the task waits for the leave. A tracer hook
// sees each of those messages, posted or not, so the watch knows every thread still inside.
// Make one before the first graph; the hook stays for the life of the process.
class StreamingThreadWatch {
public:
    StreamingThreadWatch();
    ~StreamingThreadWatch();
    StreamingThreadWatch(const StreamingThreadWatch&) = delete;
    StreamingThreadWatch& operator=(const StreamingThreadWatch&) = delete;

    // "element:pad" (or the element's name) of each thread inside, in the order they entered.
    std::vector<std::string> ThreadsInside() const;

private:
    GstObject* tracer_;
};

}  // namespace test_support
