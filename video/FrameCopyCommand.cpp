// The frame copy: a frame through the tap goes into a picture, under that picture's lock.
#include "video/FrameCopyCommand.h"

#include <mutex>

#include "platform/Image.h"
#include "video/SampleGrabber.h"

namespace video {

void CopyFrameIntoImage(TSampleGrabber& grabber, platform::TImage& image, void* buffer, int length) {
    std::lock_guard hold(image.PictureLock());
    grabber.CopyFrameToPicture(&image.Picture(), buffer, length);
}

}  // namespace video
