// The application's style, with one icon of each standard kind for the whole run.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace platform {

// Qt's styles make a standard icon afresh whenever a widget asks for one, so every file dialog and box came
// with new icons for its buttons, tool buttons and files, and the pixmap cache filled with their scaled
// pixmaps under keys no later dialog asked for: 4 to 6 KB more memory held with each open, until the cache
// was full. One icon per kind gives every later dialog the same keys, and the cache what it has already.
class SharedStandardIcons : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override;

private:
    mutable QHash<int, QIcon> icons_;  // by kind and layout direction, made on the main thread
};

}  // namespace platform
