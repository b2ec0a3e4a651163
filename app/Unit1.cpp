#include "app/Unit1.h"

#include "platform/Image.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(platform::TApplication& application) : TForm(application) {
    PublishField("Image", Image);
    // The program has one taskbar entry, the main window's.
    SetTaskbarEntry(false);
}
