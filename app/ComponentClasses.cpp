// Registers every component class the layouts may name.
#include "app/ComponentClasses.h"

#include <memory>

#include "platform/ClassRegistry.h"
#include "platform/Image.h"
#include "platform/OpenDialog.h"
#include "platform/PopupMenu.h"
#include "playback/FilterGraph.h"
#include "video/SampleGrabber.h"
#include "video/VideoWindow.h"

// Fills the registry that main passes in before it creates the two forms. Platform components are
// registered by type alone, while the media components get a factory lambda because their
// constructors take more than the owner.
void RegisterComponentClasses(platform::ClassRegistry& classes, const engine::EngineSeams& seams) {
    classes.Register<platform::TPopupMenu>("TPopupMenu");
    classes.Register<platform::TMenuItem>("TMenuItem");
    classes.Register<platform::TImage>("TImage");
    classes.Register<platform::TOpenDialog>("TOpenDialog");
    classes.Register("TFilterGraph", [](platform::TComponent& owner) {
        return std::make_unique<playback::TFilterGraph>(&owner, playback::ProgramGraphHost());
    });
    // The seams are captured by value, so the factory holds its own copy and can run after the
    // caller's object is gone.
    classes.Register("TSampleGrabber", [seams](platform::TComponent& owner) {
        return std::make_unique<video::TSampleGrabber>(&owner, seams);
    });
    classes.Register("TDSVideoWindowEx2", [seams](platform::TComponent& owner) {
        return std::make_unique<video::TDSVideoWindowEx2>(&owner, seams);
    });
}
