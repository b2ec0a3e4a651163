// The program entry: the application, its two windows and the message loop.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/ComponentClasses.h"
#include "app/MallocArenas.h"
#include "app/PlayFileSnapShot.h"
#include "app/ProgramIcon.h"
#include "app/StartupError.h"
#include "app/StartupSeams.h"
#include "app/Unit1.h"
#include "app/X11Session.h"
#include "engine/EngineRuntime.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/QtTranslations.h"

int main(int argc, char** argv) {
    ShareFewMallocArenas();
    UseX11EvenInWaylandSessions();
    auto display = std::make_optional<X11DisplayHold>();
    if (!display->Answers()) {
        std::fprintf(stderr, "%s\n", NoDisplayText(std::getenv("DISPLAY")).c_str());
        return 1;
    }
    const StartupSeams seams = ReadStartupSeams();
    platform::TApplication application(argc, argv, seams.tracePath);
    display.reset();  // Qt has its own connection now
    platform::InstallQtTranslations(application);
    std::optional<engine::EngineRuntime> engineRuntime;
    application.setWindowIcon(ProgramIcon());
    application.SetTitle("BivoraMediaPlayer");
    RegisterComponentClasses(application.Classes(), seams.engine);
    try {
        // The engine starts inside the guard: its failure is a start-up failure like a window's.
        engineRuntime.emplace(seams.engine.initFails);
        application.CreateForm(FormPlaySnap);
        application.CreateForm(Form1);
    } catch (const std::exception& error) {
        platform::ShowApplicationError(StartupErrorText(error));
        return 1;
    }
    const DisplayLossExit displayLoss;
    return application.Run();
}
