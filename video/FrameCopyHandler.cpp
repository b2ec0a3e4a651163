// The frame copy: every frame through the tap goes into the mirror window's picture.
#include <mutex>

#include "app/PlayFileSnapShot.h"
#include "app/Unit1.h"
#include "platform/Image.h"
#include "video/SampleGrabber.h"

void TFormPlaySnap::SampleGrabberBuffer(platform::TObject*, double, void* pBuffer, int BufferLen) {
    // Streaming thread. The lock goes on every path; the result is of no interest here.
    std::lock_guard hold(Form1->Image->PictureLock());
    FormPlaySnap->SampleGrabber->CopyFrameToPicture(&Form1->Image->Picture(), pBuffer, BufferLen);
}
