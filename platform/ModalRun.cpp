#include "platform/ModalRun.h"

#include <QDialog>
#include <QPixmapCache>

namespace platform {

int RunModal(QDialog& dialog) {
    const int answer = dialog.exec();
    // The windows' own pixmaps are drawn again when they are next needed; nothing else relies on the cache.
    QPixmapCache::clear();
    return answer;
}

}  // namespace platform
