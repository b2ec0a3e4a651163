/*
 * Builds one icon from whatever size folders the resources hold, so adding a size needs no change
 * here.
 */
#include "app/ProgramIcon.h"

#include <QDir>
#include <QPixmap>

QIcon ProgramIcon() {
    const QDir theme(QStringLiteral(":/icons/hicolor"));
    QIcon icon;
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        icon.addPixmap(QPixmap(theme.filePath(size + QStringLiteral("/apps/bivoramediaplayer.png"))));
    return icon;
}
