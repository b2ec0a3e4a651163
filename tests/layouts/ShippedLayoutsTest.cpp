// The layouts the program ships load into its window classes with every property known and every handler bound.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/ComponentClasses.h"
#include "app/PlayFileSnapShot.h"
#include "app/Unit1.h"
#include "engine/EngineRuntime.h"
#include "engine/TestSeams.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "playback/FilterGraph.h"
#include "video/SampleGrabber.h"
#include "video/VideoWindow.h"

namespace {

TEST(ShippedLayouts, BothWindowsLoadWithTheirComponentsWired) {
    int argc = 1;
    char name[] = "layouts_tests";
    char* argv[] = {name, nullptr};
    platform::TApplication application(argc, argv);
    engine::EngineRuntime engine;
    RegisterComponentClasses(application.Classes(), engine::EngineSeams{});
    // The load throws on an unknown property or value, an unpublished handler, an unresolved reference.
    ASSERT_NO_THROW(application.CreateForm(FormPlaySnap));
    ASSERT_NO_THROW(application.CreateForm(Form1));
    EXPECT_EQ(FormPlaySnap->Name(), "FormPlaySnap");
    EXPECT_EQ(Form1->Name(), "Form1");
    EXPECT_NE(FormPlaySnap->FilterGraph, nullptr);
    EXPECT_NE(FormPlaySnap->SampleGrabber, nullptr);
    EXPECT_NE(FormPlaySnap->dsVideoWindowex, nullptr);
    EXPECT_NE(Form1->Image, nullptr);
}

} // namespace
