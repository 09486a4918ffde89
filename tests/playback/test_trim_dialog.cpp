// CTrimChan on a real clip: the progress text, closing by itself at the end, OK ignored while the copy runs,
// Cancel closing at once and stopping the copy after the frame in hand.
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "playback/trim_dialog.h"
#include "playback/clip_support.h"
#include "runner/qtest_main.h"

using playback::CTrimChan;
using playback::TrimOutcome;

// Runs the modal dialog through exec() on a clip of 600 frames written once for the class. One
// test lets the copy finish, the other holds the worker at a known frame so that the state of the
// dialog in the middle of a copy can be checked without depending on speed.
class TestTrimDialog : public QObject {
    Q_OBJECT

private:
    clips::TempDir m_root;
    std::string m_source, m_target;

    // start and end are marker positions on a slider 640 wide, not frames. With 600 frames, 160
    // stands for frame 150 and 480 for frame 450, so the copy has 300 frames.
    void fill(CTrimChan& dialog, int start, int end) const {
        dialog.job.source = m_source;
        dialog.job.target = m_target;
        dialog.job.start = start;
        dialog.job.end = end;
        dialog.job.sliderWidth = 640;
        dialog.job.fps = 30;
    }

private slots:
    void initTestCase() {
        QVERIFY(!m_root.path().empty());
        m_source = m_root.path() + "2024/0000123421240615103045.wmv";
        m_target = m_root.path() + "2024/0000123420240615103110.wmv";
        QVERIFY(clips::WriteClip(m_source, 600));
    }

    // Runs after each test and each data row. A target left by the finished copy would otherwise
    // show up in the folder listing of the cancel test; removing a file that is not there does
    // nothing.
    void cleanup() { std::filesystem::remove(m_target); }

    void framesTextFormat() {
        // Numbers are padded to four digits but never cut, so 12345 keeps its five.
        QCOMPARE(CTrimChan::FramesText(5, 1500), QStringLiteral("frames : 0005/1500"));
        QCOMPARE(CTrimChan::FramesText(12345, 0), QStringLiteral("frames : 12345/0000"));
    }

    void closesItselfWhenTheCopyIsDone() {
        CTrimChan dialog;
        fill(dialog, 160, 480);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        const auto* text = dialog.findChild<QLabel*>(QStringLiteral("framesText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("frames"));
        // Nothing here clicks a button; exec() returns only because the dialog accepts itself when
        // the copy ends.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.outcome(), TrimOutcome::kCompleted);
        QCOMPARE(text->text(), QStringLiteral("frames : 0300/0300"));
        QCOMPARE(clips::ProbeClip(m_target).frames, 300);
    }

    void okIsIgnoredWhileRunningAndCancelStops_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("the Cancel button") << false;
        QTest::newRow("the Escape key") << true;
    }
    void okIsIgnoredWhileRunningAndCancelStops() {
        QFETCH(bool, escape);
        // These are declared before the dialog and so are destroyed after it, since the hook
        // running on the worker uses them by reference.
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, release = false;
        CTrimChan dialog;
        fill(dialog, 160, 480);
        // Stops the worker just before it encodes frame 5. Frames count from 0, so exactly five
        // are written by then, which is why the text has to settle at 0005/0300.
        dialog.job.beforeEncode = [&](int frame) {
            if (frame != 5) return;
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            // The wait gives up the mutex while it sleeps, so the test can take it later to set
            // release.
            changed.wait(lock, [&] { return release; });
        };
        bool stayedOpenAfterOk = false;
        QString textWhileHeld;
        // exec() blocks until the dialog closes, so the steps in the middle of the copy are queued
        // first and run inside its event loop.
        QTimer::singleShot(0, &dialog, [&] {
            {
                // The worker never waits for this thread, so waiting for it here cannot hang.
                std::unique_lock lock(mutex);
                // The predicate also covers a worker that reached frame 5 before this wait began;
                // its notification is then not needed.
                changed.wait(lock, [&] { return held; });
            }
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
            auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
            auto* text = dialog.findChild<QLabel*>(QStringLiteral("framesText"));
            // Closes with a code that is neither Accepted nor Rejected, so the comparison after
            // exec() fails when a control is missing.
            if (!ok || !cancel || !text) return dialog.done(-1);
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::keyClick(&dialog, Qt::Key_Return);
            // The result is only recorded here and checked after exec() has returned. An accepted
            // dialog would be hidden, with result 1.
            stayedOpenAfterOk = dialog.isVisible() && dialog.result() == 0;
            // The worker's reports bring the text up to the frames written so far.
            QTRY_COMPARE(text->text(), QStringLiteral("frames : 0005/0300"));
            textWhileHeld = text->text();
            QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        // Cancel closes at once, while the worker still holds its frame.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(stayedOpenAfterOk);
        QCOMPARE(textWhileHeld, QStringLiteral("frames : 0005/0300"));
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so that the worker cannot miss the change between testing its
            // predicate and going to sleep.
            release = true;
        }
        changed.notify_all();
        QCOMPARE(dialog.outcome(), TrimOutcome::kCancelled);
        // Only the source may remain: the five frames already written must not leave a partial
        // target behind.
        QCOMPARE(clips::FolderNames(m_root.path() + "2024/"),
                 std::vector<std::string>{"0000123421240615103045.wmv"});
    }
};

VISTREL_QTEST_MAIN(TestTrimDialog)
#include "test_trim_dialog.moc"
