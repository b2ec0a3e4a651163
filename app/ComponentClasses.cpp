#include "app/ComponentClasses.h"

#include "platform/ClassRegistry.h"
#include "platform/Image.h"
#include "platform/OpenDialog.h"
#include "platform/PopupMenu.h"
#include "playback/FilterGraph.h"
#include "video/SampleGrabber.h"
#include "video/VideoWindow.h"

void RegisterComponentClasses(platform::ClassRegistry& classes) {
    classes.Register<platform::TPopupMenu>("TPopupMenu");
    classes.Register<platform::TMenuItem>("TMenuItem");
    classes.Register<platform::TImage>("TImage");
    classes.Register<platform::TOpenDialog>("TOpenDialog");
    classes.Register<playback::TFilterGraph>("TFilterGraph");
    classes.Register<video::TSampleGrabber>("TSampleGrabber");
    classes.Register<video::TDSVideoWindowEx2>("TDSVideoWindowEx2");
}
