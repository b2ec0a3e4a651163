// Keeps a close request that arrives while a modal box blocks the window, and carries it out after.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <functional>

namespace platform {

class TForm;

class BlockedClose : public QAbstractNativeEventFilter {
public:
    // forms: the forms whose windows may be closed; close: runs a form's close operation.
    BlockedClose(std::function<TForm*(unsigned long windowId)> formOf, std::function<void(TForm&)> close);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void CloseOnceUnblocked();

    std::function<TForm*(unsigned long)> formOf_;
    std::function<void(TForm&)> close_;
    TForm* pending_ = nullptr;
    unsigned int deleteWindowAtom_ = 0;
    unsigned int protocolsAtom_ = 0;
    QTimer retry_;
};

} // namespace platform
