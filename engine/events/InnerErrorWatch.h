// Sees the errors that elements inside a bin post, before the bin can drop them.
#pragma once

#include "engine/GstPtr.h"

#include <memory>

namespace engine {

class EngineMailbox;

// decodebin drops the error of an element it is still bringing up (so it may try another), and when
// it tries none, a render would only end at its bound. One tracer hook for the process hands such
// errors to the mailbox of the rendering graph; the render then waits briefly for a recovery.
class InnerErrorWatch {
public:
    InnerErrorWatch();
    ~InnerErrorWatch();
    InnerErrorWatch(const InnerErrorWatch&) = delete;
    InnerErrorWatch& operator=(const InnerErrorWatch&) = delete;

private:
    GstObjectPtr<GstObject> tracer_;
};

// Errors posted anywhere inside this pipeline reach this mailbox while it renders.
void WatchInnerErrors(GstElement* pipeline, const std::shared_ptr<EngineMailbox>& mailbox);

}  // namespace engine
