// The frame copy: a frame through the tap goes into a picture, under that picture's lock.
#pragma once

namespace platform {
class TImage;
}

namespace video {

class TSampleGrabber;

// Streaming thread. The lock goes on every path; the copy's result is of no interest here.
void CopyFrameIntoImage(TSampleGrabber& grabber, platform::TImage& image, void* buffer, int length);

}  // namespace video
