// The mirror window: one picture that shows every frame, stretched.
#pragma once

#include "platform/Form.h"

namespace platform {
class TApplication;
class TImage;
}  // namespace platform

class TForm1 : public platform::TForm {
public:
    explicit TForm1(platform::TApplication& application);

    std::string ClassName() const override { return "TForm1"; }
    std::string LayoutResource() const override { return ":/layouts/Unit1.layout"; }

    platform::TImage* Image = nullptr;
};

// The program's reference to its mirror window, set when the window object is made.
extern TForm1* Form1;
