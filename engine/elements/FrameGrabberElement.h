// The GObject side of the frame grabber: its element type and the settings each instance carries.
#pragma once

#include "engine/elements/FrameGrabber.h"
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
    // What the callback is told of each frame; null until the input has a format.
    std::shared_ptr<const MediaTypeRecord> type;
    // The frame's time on the clock: while playing, each frame is lent when it is about to be shown.
    bool playing = false;
    bool flushing = false;
    GstClockID waiting = nullptr;  // the wait under way (its waiter owns it), unscheduled by a pause or a flush
    BufferPtr pending;             // the first frame of a start, lent once the graph plays
    ClockIdPtr pendingDue;         // its time on the clock, when it is lent from the clock's thread
    std::mutex lending;            // one frame at a time to the receiver, in order, whichever thread lends
};

// The media type of frames laid out as info says.
MediaTypeRecord TypeOfFrames(const GstVideoInfo& info);

// Registers the element's factory in this process once; later calls do nothing.
void RegisterFrameGrabberElement();
bool IsFrameGrabberElement(GstElement* element);
// Only for elements for which IsFrameGrabberElement holds.
FrameGrabberSettings& SettingsOf(GstElement* element);

}  // namespace engine
