// Lets a top-level window's backing store image go while child windows that Qt never paints cover its client area.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace platform {

// Qt keeps an image of the whole client area (a shared-memory segment on X11) for as long as the window lives,
// though under a video sink's window none of it can be seen. Once a paint has reached the screen and such
// windows hide every pixel of it, the image is dropped; the next paint of the window, whatever asks for it,
// finds the image gone and has Qt paint everything afresh into a new one.
class CoveredBackingStore : public QObject {
public:
    explicit CoveredBackingStore(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window holds no image now.
    bool Released() const;
    void Watch(QWindow* window);
    void CheckSoon();
    void Check();
    bool Covered() const;

    QWidget& window_;
    QPointer<QWindow> watched_;
    bool checkQueued_ = false;
};

}  // namespace platform
