#include "platform/AccessibleRoles.h"

#include <QAccessibleWidget>

#include "platform/FormWindow.h"

namespace platform {

namespace {

QAccessibleInterface* FormWindowAccessible(const QString& className, QObject* object) {
    // FormWindow declares no meta-object of its own, so Qt asks by its base class's name.
    if (className != QLatin1String("QWidget")) return nullptr;
    auto* window = dynamic_cast<FormWindow*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    QAccessible::installFactory(&FormWindowAccessible);
}

}  // namespace platform
