/*
 * Builds the modal boxes and blocks in each until the user answers. Plain boxes are assembled from
 * a label and a button, with lines broken beforehand; the others use QMessageBox. Each path sets
 * caption and text first, then places the box, traces it and runs it. That order matters: placing
 * measures the finished contents, and the trace must be written before exec blocks.
 */
#include "platform/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/DialogOwner.h"
#include "platform/DialogText.h"

namespace platform {
namespace {

// A dialog belongs to the window the user works in and goes to the centre of its monitor, or of
// the primary one when no window of the program has been active yet.
void PlaceOnActiveMonitor(QDialog& dialog) {
    QWidget* owner = DialogOwner();
    // Comes before any measuring, since it can change the dialog's parent and font, and it reads
    // the window title to find the least width.
    MakeDialogOf(dialog, owner);
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    dialog.adjustSize();
    QRect area = screen->geometry();
    // Takes the larger of hint and actual size in each direction. On a monitor starting at x =
    // 1920 and 1920 wide, a box 400 wide goes to 1920 + 760 = 2680.
    QSize size = dialog.sizeHint().expandedTo(dialog.size());
    dialog.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

// Line ends in the text are written as visible escapes, so a message of several lines does not
// break up its trace entry. The caption goes in as it is.
void TraceDialog(const char* kind, const std::string& caption, const std::string& text) {
    TApplication& app = TApplication::Current();
    if (!app.Tracing()) return;
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    app.Trace(std::string("dialog ") + kind + " caption=" + caption + " text=" + escaped);
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    return joined;
}

// The label, button box and layout are children of the dialog on the stack, which deletes them
// when it goes out of scope.
void RunPlainBox(const char* kind, const std::string& caption, const std::string& message) {
    QDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* label = new QLabel(&dialog);
    // Otherwise Qt would guess the format, and a message that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QScreen* primary = QGuiApplication::primaryScreen();
    // A primary monitor 1920 pixels wide gives lines of at most 960; 640 serves when there is no
    // screen.
    int maxWidth = primary ? primary->geometry().width() / 2 : 640;
    // Measures with the label's font as it is before placement.
    QFontMetrics metrics(label->font());
    std::string text = JoinLines(BreakMessageLines(
        message, maxWidth, [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); }));
    label->setText(QString::fromStdString(text));
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(buttons, 0, Qt::AlignCenter);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PlaceOnActiveMonitor(dialog);
    TraceDialog(kind, caption, text);
    dialog.exec();  // Escape rejects: OK is both default and cancel
}

}  // namespace

void ShowInformation(const std::string& message) {
    RunPlainBox("information", TApplication::Current().Title(), message);
}

void ShowMessageBox(const std::string& caption, const std::string& message) {
    RunPlainBox("message", caption, message);
}

// Only a click on Yes, or Enter on it as the default, gives true; Escape and closing the box count
// as No.
bool ShowConfirmation(const std::string& message) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QString::fromStdString(message));
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    PlaceOnActiveMonitor(box);
    TraceDialog("confirmation", "Confirm", message);
    box.exec();
    // Custom buttons make exec's return value unsuitable here, so the answer is read from the
    // button itself.
    bool accepted = box.clickedButton() == yes;
    TApplication::Current().Trace(accepted ? "confirmation answered yes" : "confirmation answered no");
    return accepted;
}

// The adjusted text is made once, so the box and the trace show the same words.
void ShowExceptionBox(const std::string& message) {
    std::string text = ExceptionBoxText(message);
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(TApplication::Current().Title()),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    PlaceOnActiveMonitor(box);
    TraceDialog("exception", TApplication::Current().Title(), text);
    box.exec();
}

// Unlike the exception box, this one shows the message unchanged, with no full stop added, under a
// fixed caption.
void ShowApplicationError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), QString::fromStdString(message),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    PlaceOnActiveMonitor(box);
    TraceDialog("application-error", "Application Error", message);
    box.exec();
}

}  // namespace platform
