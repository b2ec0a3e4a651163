#include "platform/SharedStandardIcons.h"

#include <QGuiApplication>

namespace platform {

QIcon SharedStandardIcons::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    // An option can ask for a particular state or palette: such icons are made each time, as before.
    if (option) return QProxyStyle::standardIcon(which, option, widget);
    // Arrows point the other way right to left.
    const int key = int(which) * 2 + (QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0);
    auto found = icons_.constFind(key);
    if (found != icons_.constEnd()) return *found;
    return *icons_.insert(key, QProxyStyle::standardIcon(which, option, widget));
}

}  // namespace platform
