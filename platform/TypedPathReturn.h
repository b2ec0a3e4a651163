// Keeps what is typed into a file dialog's text fields, and takes a full path there on the first Return.
#pragma once

#include <QObject>
#include <QString>

class QFileDialog;
class QLineEdit;

namespace platform {

// Qt's dialog writes the names of the rows selected in its list into the name field whenever the field
// lacks the application's focus, and typing a path selects the rows it passes through ("/" selects the
// root). Keys reach the field as soon as the X server gives the dialog the keyboard, which on a loaded
// desktop can be before Qt has made the dialog its active window: the first "/" then turned the text
// into the preselected name, the rest was appended to it, and Return found no such file and did
// nothing. Rows selected that way also win over the typed text and can grey Open. So while one lives:
// a key for one of the dialog's fields makes the dialog Qt's active window first, and Return in a field
// (or in the list its completer shows) holding a full path to anything but a folder closes the dialog
// with that path, whatever the list or the button show.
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
