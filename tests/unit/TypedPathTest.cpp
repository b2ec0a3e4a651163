// A path typed into the file dialog's name field, on Qt's offscreen platform: the dialog set up as the
// open command sets it up (the last file preselected in its folder), keys sent straight to the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "platform/TypedPathReturn.h"

namespace {

struct Typing {
    const char* name;
    bool fieldHasFocus;  // false: the keys arrive before Qt has made the dialog its active window
    const char* typed;   // under the folder; "=" names the folder itself
    bool closes;
    const char* chosen;  // what the dialog answers, under the folder
};

class TypedPath : public testing::TestWithParam<Typing> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "typed_path_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        for (const char* file : {"last.webm", "next.webm"}) {
            QFile touched(folder_.filePath(file));
            ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
        }
        QDir(folder_.path()).mkdir("inner");
    }

    QString Under(const char* relative) const {
        return QString(relative) == "=" ? folder_.path() : folder_.filePath(relative);
    }

    QTemporaryDir folder_;
};

TEST_P(TypedPath, IsTakenOnTheFirstReturn) {
    const Typing& typing = GetParam();
    QFileDialog dialog(nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder_.path());
    dialog.selectFile("last.webm");
    platform::TypedPathReturn typed(dialog);
    dialog.show();
    auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    if (typing.fieldHasFocus) {
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(field->hasFocus());
    }
    field->selectAll();
    const QString text = QString(typing.typed)[0] == '/' ? Under(typing.typed + 1) : QString(typing.typed);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);

    EXPECT_EQ(!dialog.isVisible(), typing.closes) << "text in the field: " << field->text().toStdString();
    if (typing.closes) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const QString answer = typed.Path().isEmpty() ? dialog.selectedFiles().value(0) : typed.Path();
        EXPECT_EQ(answer, Under(typing.chosen));
    } else {
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(Under(typing.chosen)).canonicalPath());
    }
}

// A leading "/" stands for the folder's full path.
INSTANTIATE_TEST_SUITE_P(Cases, TypedPath,
                         testing::Values(Typing{"FullPath", true, "/next.webm", true, "next.webm"},
                                         Typing{"FullPathBeforeTheDialogIsActive", false, "/next.webm", true,
                                                "next.webm"},
                                         Typing{"FullPathOfNoFile", false, "/missing.webm", true, "missing.webm"},
                                         Typing{"NameInTheFolder", true, "next.webm", true, "next.webm"},
                                         Typing{"NameBeforeTheDialogIsActive", false, "next.webm", true, "next.webm"},
                                         Typing{"FullPathOfAFolderIsEntered", false, "/inner", false, "inner"}),
                         [](const testing::TestParamInfo<Typing>& info) { return info.param.name; });

}  // namespace
