#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace platform {

void InstallQtTranslations(QCoreApplication& application) {
    // QLocale tries the full name first and then the language alone (it_IT, then it), and reads the
    // locale from the environment, so the C library's locale need not be generated for it.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    translator->setParent(&application);  // the application owns it from here on
    application.installTranslator(translator.release());
}

}  // namespace platform
