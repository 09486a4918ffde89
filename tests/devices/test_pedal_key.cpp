// The pedal's Enter key: delivered to the active main window from the foot switch's thread, and to nothing
// else.
#include <thread>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "devices/pedal_key.h"
#include "runner/qtest_main.h"

namespace {

// Every key event the application delivers, with its receiver.
class KeyLog : public QObject {
public:
    struct Entry {
        QObject* receiver;
        QEvent::Type type;
        int key;
    };
    std::vector<Entry> entries;

    // Events of a type that reached `receiver` (a key the control ignores goes on to its parent as well).
    int count(QObject* receiver, QEvent::Type type) const {
        int n = 0;
        for (const Entry& entry : entries) n += entry.receiver == receiver && entry.type == type;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            entries.push_back({watched, event->type(), static_cast<QKeyEvent*>(event)->key()});
        return false;
    }
};

// Presses the pedal on a thread of its own, as the foot switch does, and lets the user interface thread
// post and deliver what follows.
void PressFromAnotherThread(const std::function<void()>& press) {
    std::thread([&press] { press(); }).join();
    QCoreApplication::sendPostedEvents();  // the pedal's call on the user interface thread
    QCoreApplication::sendPostedEvents();  // the key events it posted
}

}  // namespace

class TestPedalKey : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_log.entries.clear();
        qApp->installEventFilter(&m_log);
    }
    void cleanup() { qApp->removeEventFilter(&m_log); }

    void enterReachesTheFocusedControlOfTheActiveWindow() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        m_log.entries.clear();

        PressFromAnotherThread(devices::PedalKeyFor(&window));

        QVERIFY(!m_log.entries.empty());
        QCOMPARE(m_log.entries[0].receiver, field);
        QCOMPARE(m_log.entries[0].type, QEvent::KeyPress);
        QCOMPARE(m_log.entries[0].key, int(Qt::Key_Return));
        QCOMPARE(m_log.count(field, QEvent::KeyPress), 1);
        QCOMPARE(m_log.count(field, QEvent::KeyRelease), 1);
    }

    void nothingHappensWhileAnotherWindowIsActive() {
        QWidget window;
        window.show();
        QWidget other;  // a keypad or message box over the main window, or any other window in front
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_log.entries.clear();

        PressFromAnotherThread(devices::PedalKeyFor(&window));
        QVERIFY(m_log.entries.empty());

        // Back in front, the next press arrives (at the window itself when nothing in it has the focus).
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        m_log.entries.clear();
        PressFromAnotherThread(devices::PedalKeyFor(&window));
        QCOMPARE(m_log.count(&window, QEvent::KeyPress), 1);
        QCOMPARE(m_log.count(&window, QEvent::KeyRelease), 1);
        QCOMPARE(m_log.entries[0].key, int(Qt::Key_Return));
    }

    void aWindowThatIsGoneGetsNothing() {
        auto* window = new QWidget;
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto press = devices::PedalKeyFor(window);
        delete window;
        m_log.entries.clear();
        PressFromAnotherThread(press);
        QVERIFY(m_log.entries.empty());
    }

private:
    KeyLog m_log;
};

VISTREL_QTEST_MAIN(TestPedalKey)
#include "test_pedal_key.moc"
