// Work posted ahead of the events already waiting: it runs first, runs never once its context is gone, and
// may run a loop of its own in which its context ends.
#include <memory>

#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include "platform/post_first.h"
#include "runner/qtest_main.h"

class PostFirstTest : public QObject {
    Q_OBJECT
private slots:
    void runsAheadOfWhatWasPostedBefore();
    void neverRunsOnceItsContextIsGone();
    void contextEndingInsideTheWorkIsSafe();
};

void PostFirstTest::runsAheadOfWhatWasPostedBefore() {
    QObject context;
    QStringList order;
    QMetaObject::invokeMethod(
        &context, [&order] { order << QStringLiteral("queued 1"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &context, [&order] { order << QStringLiteral("queued 2"); }, Qt::QueuedConnection);
    platform::PostFirst(&context, [&order] { order << QStringLiteral("first"); });
    QTRY_COMPARE(order.size(), 3);
    QCOMPARE(order,
             (QStringList{QStringLiteral("first"), QStringLiteral("queued 1"), QStringLiteral("queued 2")}));
}

void PostFirstTest::neverRunsOnceItsContextIsGone() {
    bool ran = false;
    bool marker = false;
    {
        QObject context;
        platform::PostFirst(&context, [&ran] { ran = true; });
    }
    QObject other;
    QMetaObject::invokeMethod(
        &other, [&marker] { marker = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(marker);
    QVERIFY(!ran);
}

void PostFirstTest::contextEndingInsideTheWorkIsSafe() {
    auto* context = new QObject;
    QPointer<QObject> watch(context);
    bool finished = false;
    platform::PostFirst(context, [context, &finished] {
        // A loop of the work's own, as a modal dialog runs one; the context ends inside it.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [context, &loop] {
            delete context;
            loop.quit();
        });
        loop.exec();
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(watch.isNull());
}

VISTREL_QTEST_MAIN(PostFirstTest)
#include "test_post_first.moc"
