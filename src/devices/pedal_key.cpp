/*
 * Turns a pedal press into a posted Enter press and release. The returned function only queues a
 * call on the application object, so the window and focus checks run later, on the user interface
 * thread.
 */
#include "devices/pedal_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace devices {

namespace {

void PostEnter(QWidget* window) {
    QWidget* top = window->window();
    if (QApplication::activeWindow() != top) return;
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != top) target = top;
    // The event queue takes ownership of posted events, so they must be allocated with new and not
    // deleted here.
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
}

}  // namespace

std::function<void()> PedalKeyFor(QWidget* window) {
    // The guarded pointer is made here, on the window's thread, and only read there.
    return [window = QPointer<QWidget>(window)] {
        QMetaObject::invokeMethod(
            qApp,
            [window] {
                if (window) PostEnter(window);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace devices
