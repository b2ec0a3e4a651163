// The layouts the program ships load into its window classes with every property known and every handler bound;
// the properties read into nothing still have their values checked.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "app/ComponentClasses.h"
#include "app/PlayFileSnapShot.h"
#include "app/Unit1.h"
#include "engine/EngineRuntime.h"
#include "engine/TestSeams.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Form.h"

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
    engine::EngineRuntime engine;
    RegisterComponentClasses(app.Classes(), engine::EngineSeams{});
    application = &app;
    return RUN_ALL_TESTS();
}
