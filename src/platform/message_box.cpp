#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include <QApplication>
#include <QThread>

namespace platform {
namespace {

struct MessageState {
    std::mutex mutex;
    MessageResponder responder;
    QString caption;
};

MessageState& State() {
    static MessageState state;
    return state;
}

QMessageBox::StandardButton ShowOnUiThread(const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons) {
    MessageResponder responder;
    {
        std::lock_guard lock(State().mutex);
        responder = State().responder;
    }
    if (responder) return responder(text);
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QMessageBox::StandardButton ShowMessage(const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons) {
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "vistrel: message: %s\n", oneLine.toUtf8().constData());
    std::fflush(stderr);

    const QString shownCaption = caption.isEmpty() ? DefaultCaption() : caption;
    auto* app = QCoreApplication::instance();
    if (app == nullptr) return QMessageBox::NoButton;
    if (QThread::currentThread() == app->thread()) return ShowOnUiThread(text, shownCaption, buttons);

    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowOnUiThread(text, shownCaption, buttons); }, Qt::BlockingQueuedConnection);
    return answer;
}

void SetMessageResponder(MessageResponder responder) {
    std::lock_guard lock(State().mutex);
    State().responder = std::move(responder);
}

QString DefaultCaption() {
    std::lock_guard lock(State().mutex);
    return State().caption;
}

void SetDefaultCaption(const QString& caption) {
    std::lock_guard lock(State().mutex);
    State().caption = caption;
}

}  // namespace platform
