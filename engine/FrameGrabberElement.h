// The GObject side of the frame grabber: its element type and the settings each instance carries.
#pragma once

#include "engine/FrameGrabber.h"
#include "engine/GstPtr.h"

#include <memory>
#include <mutex>

namespace engine {

// Everything the streaming thread and the main thread share, under one mutex.
struct FrameGrabberSettings {
    std::mutex mutex;
    MediaTypeRecord accepted;
    bool retainLatest = false;
    bool oneShot = false;
    bool oneShotDone = false;
    std::shared_ptr<const FrameCallback> callback;
    BufferPtr retained;
    GstVideoInfo info{};
    bool hasInfo = false;
};

// Registers the element's factory in this process once; later calls do nothing.
void RegisterFrameGrabberElement();
bool IsFrameGrabberElement(GstElement* element);
// Only for elements for which IsFrameGrabberElement holds.
FrameGrabberSettings& SettingsOf(GstElement* element);

}  // namespace engine
