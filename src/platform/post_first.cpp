#include "platform/post_first.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace platform {
namespace {

const QEvent::Type kPostedWork = static_cast<QEvent::Type>(QEvent::registerEventType());

// Holds the work until its event comes. A child of the context: when the context goes first, so does the
// receiver and with it the event posted to it, and the work never runs.
class WorkReceiver : public QObject {
public:
    WorkReceiver(QObject* context, std::function<void()> work) : QObject(context), m_work(std::move(work)) {}

    bool event(QEvent* event) override {
        if (event->type() != kPostedWork) return QObject::event(event);
        std::function<void()> work = std::move(m_work);
        // Gone before the work runs, as a deferred delete would be: the work may run a loop of its own, in
        // which the context can end.
        delete this;
        work();
        return true;
    }

private:
    std::function<void()> m_work;
};

}  // namespace

void PostFirst(QObject* context, std::function<void()> work) {
    QCoreApplication::postEvent(new WorkReceiver(context, std::move(work)), new QEvent(kPostedWork),
                                Qt::HighEventPriority);
}

}  // namespace platform
