// Qt's own texts (the file dialog's labels and buttons) in the language of the user's locale.
#pragma once

class QCoreApplication;

namespace platform {

// Loads Qt's translation for the system locale, when one is installed, into the application.
// The program's own texts are literal strings that no translation looks up, so they stay as written.
void InstallQtTranslations(QCoreApplication& application);

}  // namespace platform
