// The layouts the program ships load into its window classes with every property known and every handler bound;
// the properties read into nothing still have their values checked.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <string>

#include "app/ComponentClasses.h"
#include "app/PlayFileSnapShot.h"
#include "app/Unit1.h"
#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"
#include "engine/TestSeams.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "video/VideoWindow.h"

namespace {

// The main window's class reading its layout from a file: the shipped text with one line changed.
class MainWindowFromFile : public TFormPlaySnap {
public:
    explicit MainWindowFromFile(platform::TApplication& application) : TFormPlaySnap(application) {}
    std::string LayoutResource() const override { return path; }
    static inline std::string path;
};

platform::TApplication* application = nullptr;  // made by main, for the whole run

TEST(ShippedLayouts, BothWindowsLoadWithTheirComponentsWired) {
    // The load throws on an unknown property or value, an unpublished handler, an unresolved reference.
    ASSERT_NO_THROW(application->CreateForm(FormPlaySnap));
    ASSERT_NO_THROW(application->CreateForm(Form1));
    EXPECT_EQ(FormPlaySnap->Name(), "FormPlaySnap");
    EXPECT_EQ(Form1->Name(), "Form1");
    EXPECT_NE(FormPlaySnap->FilterGraph, nullptr);
    EXPECT_NE(FormPlaySnap->SampleGrabber, nullptr);
    EXPECT_NE(FormPlaySnap->dsVideoWindowex, nullptr);
    EXPECT_NE(Form1->Image, nullptr);
}

TEST(ShippedLayouts, AssistiveTechnologyMeetsBothWindowsAsFramesAndTheirControlsByName) {
    if (!FormPlaySnap) application->CreateForm(FormPlaySnap);
    if (!Form1) application->CreateForm(Form1);
    struct Window {
        QWidget& widget;
        const char* caption;
    };
    for (const Window& window : {Window{FormPlaySnap->Window(), "BivoraPlayer - monitor principale"},
                                 Window{Form1->Window(), "BivoraPlayer - monitor secondario"}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window.widget);
        ASSERT_NE(accessible, nullptr) << window.caption;
        // Qt's AT-SPI bridge reports the Window role as "frame", a plain widget's Client as "filler".
        EXPECT_EQ(accessible->role(), QAccessible::Window) << window.caption;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), window.caption);
    }
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&Form1->Image->Widget());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->text(QAccessible::Name).toStdString(), "Image");
    EXPECT_EQ(picture->text(QAccessible::Description).toStdString(), "Usa tasto destro mouse per accedere al menu");
    QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(&FormPlaySnap->dsVideoWindowex->Widget());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->text(QAccessible::Name).toStdString(), "dsVideoWindowex");
}

TEST(ShippedLayouts, AnIgnoredPropertyWithAWrongValueFailsTheLoad) {
    QFile shipped(QStringLiteral(":/layouts/PlayFileSnapShot.layout"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const std::string text = shipped.readAll().toStdString();
    QTemporaryDir dir;
    struct Case {
        const char* shippedLine;
        const char* changedLine;
    };
    const Case cases[] = {
        {"GraphEdit = False", "GraphEdit = 3"},
        {"LinearVolume = False", "LinearVolume = 'no'"},
        {"LogFile = ''", "LogFile = False"},
        {"DigitalZoom = 0", "DigitalZoom = 'none'"},
        {"AutoHideCursor = 0", "AutoHideCursor = True"},
        {"OnOverlayVisible = dsVideoWindowexOverlayVisible", "OnOverlayVisible = NoSuchHandler"},
    };
    for (const Case& c : cases) {
        std::string changed = text;
        const auto at = changed.find(c.shippedLine);
        ASSERT_NE(at, std::string::npos) << c.shippedLine;
        changed.replace(at, std::string(c.shippedLine).size(), c.changedLine);
        MainWindowFromFile::path = dir.filePath(QStringLiteral("main.layout")).toStdString();
        QFile file(QString::fromStdString(MainWindowFromFile::path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(changed.data(), qint64(changed.size()));
        file.close();
        MainWindowFromFile* form = nullptr;
        EXPECT_THROW(application->CreateForm(form), platform::ELayoutError) << c.changedLine;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs this too, without the test's environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    test_support::UseBuiltPlugins();
    engine::EngineRuntime engine;
    RegisterComponentClasses(app.Classes(), engine::EngineSeams{});
    application = &app;
    return RUN_ALL_TESTS();
}
