// Takes a full path typed or pasted into a file dialog's text field on the first Return.
#pragma once

#include <QObject>
#include <QString>

class QFileDialog;
class QLineEdit;

namespace platform {

// Qt's dialog answers with the rows selected in its list before the typed text, and typing a path
// selects the rows it passes through: typing D/name selects the folder D on the way, and when the
// field had not yet taken the focus as far as the dialog can tell (a loaded desktop, the dialog just
// up), that row stays selected. The dialog then reads its own folder as the choice, greys Open and
// ignores every Return. So while one lives, Return in one of the dialog's text fields (or in the list
// its completer shows) holding a full path to anything but a folder closes the dialog with that path,
// whatever the list or the button show.
class TypedPathReturn : public QObject {
public:
    explicit TypedPathReturn(QFileDialog& dialog);
    ~TypedPathReturn() override;

    // The path taken on Return; empty when the dialog closed its own way.
    const QString& Path() const { return path_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog's text field the key went to, directly or through its completer's list; nullptr if none.
    QLineEdit* FieldOf(QObject* watched) const;

    QFileDialog& dialog_;
    QString path_;
};

}  // namespace platform
