// Forms built from layout descriptions: creation order, properties, handlers and references.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Exception.h"
#include "platform/Form.h"
#include "platform/PopupMenu.h"

using namespace platform;

namespace {

// A control over a bare QWidget. App() registers it under the layout name "TControl", so the test
// layouts can create one.
class TPlainControl : public TControl {
public:
    explicit TPlainControl(TComponent* owner) : TControl(owner, std::make_unique<QWidget>()) {}
};

class TTestMain : public TForm {
public:
    // Names are published in the constructor because the loader needs them when it reads the
    // layout: it fills the two pointers by field name and binds events by handler name. The
    // handlers only record that they ran, for the tests to check.
    explicit TTestMain(TApplication& application) : TForm(application) {
        PublishField("Surface", Surface);
        PublishField("Menu", Menu);
        PublishHandler<TNotifyEvent>("MainShow", [this](TObject*) { ++shows; });
        PublishHandler<TNotifyEvent>("OpenClick", [this](TObject* sender) { clickedBy = sender; });
    }
    std::string ClassName() const override { return "TTestMain"; }
    std::string LayoutResource() const override { return ":/layouts/TestMain.layout"; }

    TPlainControl* Surface = nullptr;
    TPopupMenu* Menu = nullptr;
    int shows = 0;
    TObject* clickedBy = nullptr;
};

class TTestSecond : public TForm {
public:
    explicit TTestSecond(TApplication& application) : TForm(application) { PublishField("Picture", Picture); }
    std::string ClassName() const override { return "TTestSecond"; }
    std::string LayoutResource() const override { return ":/layouts/TestSecond.layout"; }
    TPlainControl* Picture = nullptr;
};

// Publishes nothing, because its layout is meant to be refused.
class TTestBroken : public TForm {
public:
    using TForm::TForm;
    std::string ClassName() const override { return "TTestBroken"; }
    std::string LayoutResource() const override { return ":/layouts/TestBroken.layout"; }
};

// One application serves all the tests, since Qt allows only one per process. argc and argv are
// static because a Qt application keeps references to them for its whole life.
TApplication& App() {
    static int argc = 1;
    static char name[] = "form_tests";
    static char* argv[] = {name, nullptr};
    // The initialiser runs once, at the first call, so the classes are registered before any
    // form's layout asks for them by name.
    static TApplication* application = [] {
        auto* app = new TApplication(argc, argv);
        app->Classes().Register<TPlainControl>("TControl");
        app->Classes().Register<TPopupMenu>("TPopupMenu");
        app->Classes().Register<TMenuItem>("TMenuItem");
        return app;
    }();
    return *application;
}

}  // namespace

TEST(FormLoading, BuildsChildrenBindsHandlersAndResolvesReferencesAcrossForms) {
    TTestMain* main = nullptr;
    TTestSecond* second = nullptr;
    // The order matters twice: the first form made becomes the main form, and the second form's
    // Picture refers to a menu that belongs to the first. The MainForm check also needs this test
    // to be the first to make a form in the shared App().
    App().CreateForm(main);
    App().CreateForm(second);

    EXPECT_EQ(App().MainForm(), main) << "the first form made is the main form";
    EXPECT_EQ(main->Name(), "MainForm");
    EXPECT_EQ(main->Window().windowTitle().toStdString(), "Main");
    ASSERT_NE(main->Surface, nullptr);
    EXPECT_EQ(main->Surface->PopupMenu(), main->Menu) << "a reference to a component created later";
    EXPECT_EQ(second->Picture->PopupMenu(), main->Menu) << "a reference into another form";

    ASSERT_EQ(main->Menu->Items().size(), 2u);
    EXPECT_EQ(main->Menu->Items()[0]->Caption(), "Open");
    // The second item is a submenu, and its one child shows that nested items are loaded too.
    ASSERT_EQ(main->Menu->Items()[1]->Items().size(), 1u);
    EXPECT_EQ(main->Menu->Items()[1]->Items()[0]->Caption(), "Inner");

    main->Menu->Items()[0]->Click();
    EXPECT_EQ(main->clickedBy, main->Menu->Items()[0]) << "the bound handler runs with its sender";
    main->Menu->Items()[1]->Items()[0]->Click();  // no handler bound: nothing happens

    EXPECT_EQ(main->Surface->Widget().toolTip().toStdString(), "tip") << "inherits the form's ShowHint";
    EXPECT_EQ(second->Picture->Widget().toolTip().toStdString(), "tip") << "its own ShowHint, the form's off";

    // Checked before the resize below, which changes the size.
    EXPECT_EQ(main->BoundsRect(), (Rect{10, 20, 300, 200}));
    main->Show();
    EXPECT_EQ(main->shows, 1) << "OnShow runs when the form goes from hidden to visible";
    main->Show();
    EXPECT_EQ(main->shows, 1) << "showing a visible form only brings it to the top";
    EXPECT_EQ(main->Surface->Widget().geometry(), main->Window().rect()) << "alClient fills the client area";
    // Resizing the window itself, not the control, shows that the alignment is applied again and
    // not just once at loading.
    main->Window().resize(420, 260);
    EXPECT_EQ(main->Surface->Widget().size(), QSize(420, 260)) << "and follows every resize";
}

TEST(FormLoading, RefusesAPropertyTheClassDoesNotHaveNamingTheLine) {
    TTestBroken* broken = nullptr;
    // EXPECT_THROW would not give access to the message, so the exception is caught by hand. FAIL
    // returns from the test, so the check after the catch runs only when the layout was refused.
    try {
        App().CreateForm(broken);
        FAIL() << "an unknown property was accepted";
    } catch (const ELayoutError& error) {
        // The message uses the name the class was registered under, TControl, and not the C++ name
        // TPlainControl.
        EXPECT_STREQ(error.what(), "layout line 3: TControl has no property Colour");
    }
    EXPECT_NE(broken, nullptr) << "the reference is set before the layout is read";
}
