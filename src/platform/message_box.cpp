/*
 * Writes each message to standard error, then lets an installed responder answer it, drops it once
 * messages have ended, or shows a modal box. A call from another thread is queued to the
 * application's thread, and its answer is lost. The responder, caption and ended flag are shared
 * between threads under one mutex; the list of open boxes has no lock.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QVector>

namespace platform {
namespace {

struct MessageState {
    std::mutex mutex;
    MessageResponder responder;
    QString caption;
    bool ended = false;
    QVector<QPointer<QMessageBox>> open;  // boxes shown now, innermost last; user interface thread only
};

MessageState& State() {
    static MessageState state;
    return state;
}

QMessageBox::StandardButton ShowOnUiThread(const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons) {
    // Copied out under the lock but called without it: the mutex isn't recursive, and a responder
    // may itself call ShowMessage, which locks it again for the caption.
    MessageResponder responder;
    {
        std::lock_guard lock(State().mutex);
        responder = State().responder;
    }
    if (responder) return responder(text);
    // Asked here and not in ShowMessage, so a box that a worker queued before the end is dropped
    // too when its turn comes.
    if (MessagesEnded()) return QMessageBox::NoButton;
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, QApplication::activeWindow());
    State().open.append(QPointer<QMessageBox>(&box));
    const int answer = box.exec();
    State().open.removeAll(QPointer<QMessageBox>(&box));
    return answer < 0 ? QMessageBox::NoButton : static_cast<QMessageBox::StandardButton>(answer);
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
    // Without an application object no box can be shown; the line on standard error is all that
    // remains.
    if (app == nullptr) return QMessageBox::NoButton;
    if (QThread::currentThread() == app->thread()) return ShowOnUiThread(text, shownCaption, buttons);

    QMetaObject::invokeMethod(
        app, [text, shownCaption, buttons] { ShowOnUiThread(text, shownCaption, buttons); },
        Qt::QueuedConnection);
    return QMessageBox::NoButton;
}

void EndMessages() {
    // Set before the boxes close, so code that goes on after a closed box finds messages already
    // ended.
    SetMessagesEnded(true);
    // A box's exec returns only after this function, so the list is walked on a copy.
    const QVector<QPointer<QMessageBox>> open = State().open;
    for (const QPointer<QMessageBox>& box : open) {
        if (box) box->done(QMessageBox::Cancel);
    }
}

void SetMessagesEnded(bool ended) {
    std::lock_guard lock(State().mutex);
    State().ended = ended;
}

bool MessagesEnded() {
    std::lock_guard lock(State().mutex);
    return State().ended;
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
