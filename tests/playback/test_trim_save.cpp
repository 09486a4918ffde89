// The trim button's decision on real recordings in a temporary save folder: the range copy named after
// its first frame and listed, the whole-clip cases, Cancel, failures; and the re-stamp entry point.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "clip_support.h"
#include "playback/trim_dialog.h"
#include "platform/message_box.h"
#include "playback/restamp_recording.h"
#include "playback/trim_save.h"
#include "runner/qtest_main.h"

namespace fs = std::filesystem;
using playback::TrimSaveResult;

// Each test builds a request for a recording, runs TrimSave or RestampRecording until the callback
// has reported, and then checks the result, the hook calls, the messages and the files in the year
// folder. The 3000-frame temporary recording is made once and shared, so no test may change or
// delete it.
class TestTrimSave : public QObject {
    Q_OBJECT

private:
    clips::TempDir m_root;
    std::string m_folder;
    std::string m_temporary;  // 3000 frames, 64 x 48
    QStringList m_messages;
    // Paths passed to appendCapture, in order. A test expects it to stay empty when nothing was
    // saved.
    std::vector<std::string> m_listed;
    int m_started = 0, m_stopped = 0;
    // What the playerRunning hook answers. The start and stop hooks only count and do not change
    // it, so a test sets it by hand before the trim.
    bool m_playing = false;

    // The hooks record calls in the fixture and touch no real player or list. They hold this, so
    // they must not outlive the test object.
    playback::TrimSaveHooks hooks() {
        playback::TrimSaveHooks h;
        h.playerRunning = [this] { return m_playing; };
        h.startPlayer = [this] { ++m_started; };
        h.stopPlayer = [this] { ++m_stopped; };
        h.appendCapture = [this](const std::string& path) { m_listed.push_back(path); };
        return h;
    }
    // Markers count along a slider of 640 for 3000 frames: 160 is frame 160 * 3000 / 640 = 750,
    // and 480 is frame 2250. The frame count is fixed, even for the tests that name another file.
    playback::TrimSaveRequest request(const std::string& file, int start, int end) const {
        playback::TrimSaveRequest r;
        r.playbackFile = file;
        r.trimStart = start;
        r.trimEnd = end;
        r.sliderWidth = 640;
        r.frameCount = 3000;
        r.fps = 30;
        return r;
    }
    // A trim followed to its end: its result when it was told exactly once, else no result of the enum.
    static TrimSaveResult TrimToTheEnd(const playback::TrimSaveRequest& request,
                                       const playback::TrimSaveHooks& hooks) {
        // A list and not a single value, so that a result reported twice can be told from one
        // reported once.
        std::vector<TrimSaveResult> told;
        playback::TrimSave(nullptr, request, hooks, [&told](TrimSaveResult result) { told.push_back(result); });
        (void)QTest::qWaitFor([&told] { return !told.empty(); }, 60000);
        // Once the first report is in, events still queued are run, so that a second report would
        // arrive before the count is checked.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Neither a timeout nor a double report can pass for a real result, because -1 matches
        // none of the values the tests compare with.
        return told.size() == 1 ? told.front() : static_cast<TrimSaveResult>(-1);
    }
    // A re-stamp followed to its end: whether the target is complete, told exactly once.
    static bool RestampToTheEnd(const std::string& source, const std::string& target, int id) {
        // Collects the reports as TrimToTheEnd does; a timeout, a double report and an incomplete
        // target all come back as false.
        std::vector<bool> told;
        playback::RestampRecording(nullptr, source, target, id, [&told](bool complete) { told.push_back(complete); });
        (void)QTest::qWaitFor([&told] { return !told.empty(); }, 60000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return told.size() == 1 && told.front();
    }

    // Everything in the year folder other than the recordings the test made.
    std::vector<std::string> newFiles() const {
        std::vector<std::string> names;
        // Searching backwards from position 0 finds the text only at the very start, so this is a
        // prefix test. It leaves out ID 00001234 with the year 2124, the temporary recordings;
        // permanent copies carry 2024 and are counted as new.
        for (const std::string& name : clips::FolderNames(m_folder))
            if (name.rfind("000012342124", 0) != 0 && name != "0000123420240615090000.wmv" &&
                name != "0000123420240615090000.avi")
                names.push_back(name);
        return names;
    }

private slots:
    void initTestCase() {
        // The names below are local times of a zone without daylight saving.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
        QVERIFY(!m_root.path().empty());
        // The folder's year matters: the permanent name takes 2024 from it, while the recording's
        // own name says 2124.
        m_folder = m_root.path() + "gazou/2024/";
        m_temporary = m_folder + "0000123421240615103045.wmv";
        QVERIFY(clips::WriteClip(m_temporary, 3000));
        // Answers Ok at once and keeps the text, so that a message can be compared and does not
        // wait for a click.
        platform::SetMessageResponder([this](const QString& text) {
            m_messages << text;
            return QMessageBox::Ok;
        });
    }
    // Runs before each test, so results of the previous one are removed even if it failed halfway.
    // Without this, a leftover target would push the next name on by a second.
    void init() {
        m_messages.clear();
        m_listed.clear();
        m_started = m_stopped = 0;
        m_playing = false;
        for (const std::string& name : newFiles()) fs::remove(m_folder + name);
    }
    // The responder holds this, so it is taken out before the test object goes away.
    void cleanupTestCase() { platform::SetMessageResponder({}); }

    void markersAt160And480CopyTheRangeUnderItsOwnName() {
        QCOMPARE(TrimToTheEnd(request(m_temporary, 160, 480), hooks()),
                 TrimSaveResult::kSaved);
        // The first copied frame is 750, which is 25 seconds in at 30 fps: 10:30:45 becomes
        // 10:31:10, and the year becomes 2024.
        const std::string target = m_folder + "0000123420240615103110.wmv";
        QCOMPARE(m_listed, std::vector<std::string>{target});
        QCOMPARE(m_started, 1);  // the source plays on while the copy is made
        QCOMPARE(m_stopped, 0);
        QVERIFY(m_messages.isEmpty());
        const clips::Probe probe = clips::ProbeClip(target);
        // The end marker is exclusive: frames 750 to 2249 are 2250 - 750 = 1500 frames.
        QCOMPARE(probe.frames, 1500);
        QCOMPARE(QString::fromStdString(probe.codec), QStringLiteral("wmv2"));
        const std::vector<cv::Mat> frames = clips::DecodeAll(target);
        QCOMPARE(int(frames.size()), 1500);
        // Frame counts alone would not notice a range that is shifted, so the first and last
        // decoded frames are identified too.
        QCOMPARE(clips::FrameNumber(frames.front()), 750);
        QCOMPARE(clips::FrameNumber(frames.back()), 2249);
        QCOMPARE(newFiles(), std::vector<std::string>{"0000123420240615103110.wmv"});
    }

    void aStartMarkerAt0NamesOneSecondLaterAndATakenNameMovesOn() {
        // With the player already running, the trim must not start it again; m_started stays 0
        // below.
        m_playing = true;
        QCOMPARE(TrimToTheEnd(request(m_temporary, 0, 40), hooks()), TrimSaveResult::kSaved);
        QCOMPARE(TrimToTheEnd(request(m_temporary, 0, 40), hooks()), TrimSaveResult::kSaved);
        // Marker 0 adds no whole second, so one is added and the copy gets 46, clear of the
        // recording's own 45. The second run finds 46 taken and moves on to 47.
        QCOMPARE(m_listed, (std::vector<std::string>{m_folder + "0000123420240615103046.wmv",
                                                     m_folder + "0000123420240615103047.wmv"}));
        QCOMPARE(m_started, 0);
        // 40 * 3000 / 640 = 187.5, and the fraction is dropped.
        QCOMPARE(clips::ProbeClip(m_listed[1]).frames, 187);
    }

    void theWholeTemporaryClipIsKeptUnderItsPermanentName() {
        m_playing = true;
        // Markers at both ends of the slider mean the whole clip. The name then keeps second 45,
        // unlike a range that starts at 0; only the year changes from 2124 to 2024.
        QCOMPARE(TrimToTheEnd(request(m_temporary, 0, 640), hooks()), TrimSaveResult::kKept);
        const std::string permanent = m_folder + "0000123420240615103045.wmv";
        QCOMPARE(m_listed, std::vector<std::string>{permanent});
        QCOMPARE(m_stopped, 1);
        QVERIFY(m_messages.isEmpty());
        // Compared byte for byte: keeping the whole clip must not encode it again.
        std::ifstream a(m_temporary, std::ios::binary), b(permanent, std::ios::binary);
        QVERIFY(std::string(std::istreambuf_iterator<char>(a), {}) ==
                std::string(std::istreambuf_iterator<char>(b), {}));
    }

    void theWholePermanentClipIsAnsweredWithSameLength() {
        // The 2024 in the name marks a clip that is already permanent, so there is no other name
        // to keep it under.
        const std::string permanent = m_folder + "0000123420240615090000.wmv";
        QVERIFY(clips::WriteClip(permanent, 30));
        m_playing = true;
        QCOMPARE(TrimToTheEnd(request(permanent, 0, 640), hooks()),
                 TrimSaveResult::kSameLength);
        QCOMPARE(m_messages, QStringList{QStringLiteral("same length ?")});
        QVERIFY(m_listed.empty());
        // newFiles() leaves this recording's own name out, so empty means that no second file was
        // made.
        QVERIFY(newFiles().empty());
    }

    void anAviRecordingIsLeftAlone() {
        const std::string avi = m_folder + "0000123420240615090000.avi";
        // Three bytes are no video, yet the result has to be kIgnored and not kFailed, and no
        // message may appear.
        std::ofstream(avi, std::ios::binary) << "avi";
        QCOMPARE(TrimToTheEnd(request(avi, 160, 480), hooks()), TrimSaveResult::kIgnored);
        QCOMPARE(m_started + m_stopped, 0);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_listed.empty());
    }

    void cancelListsNothingAndLeavesNothing() {
        // Cancel as soon as the dialog is up: the copy of 1500 frames has barely begun.
        QTimer watcher;
        bool clicked = false;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<playback::CTrimChan*>(QApplication::activeModalWidget());
            // The timer goes on firing after the click, so the flag limits it to one. The cast
            // gives null while no dialog is up or another kind of widget is modal.
            if (dialog == nullptr || clicked) return;
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            if (cancel == nullptr) return;
            clicked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        watcher.start(0);
        m_playing = true;
        QCOMPARE(TrimToTheEnd(request(m_temporary, 160, 480), hooks()),
                 TrimSaveResult::kCancelled);
        // Makes sure that the result came from the Cancel button and not from some other way out.
        QVERIFY(clicked);
        QVERIFY(m_listed.empty());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(newFiles().empty());
    }

    void anUnreadableRecordingIsReportedAndNothingIsListed() {
        // The name has the prefix that newFiles() skips, so the broken source does not count as a
        // result; for the same reason init() would not remove it, and the test does so itself at
        // the end.
        const std::string broken = m_folder + "0000123421240615111111.wmv";
        std::ofstream(broken, std::ios::binary) << "not a video at all";
        m_playing = true;
        QCOMPARE(TrimToTheEnd(request(broken, 160, 480), hooks()), TrimSaveResult::kFailed);
        // Exactly one message, with the full path of the recording in it.
        QCOMPARE(m_messages,
                 QStringList{QString::fromStdString("Failed to read the video file.\n\n" + broken)});
        QVERIFY(m_listed.empty());
        QVERIFY(newFiles().empty());
        fs::remove(broken);
    }

    void restampCopiesTheWholeRecordingUnderTheNewName() {
        // Only the ID changes, from 00001234 to 00005678. The year 2124 stays, so the copy is
        // still named as a temporary recording.
        const std::string target = m_folder + "0000567821240615103045.wmv";
        QVERIFY(RestampToTheEnd(m_temporary, target, 5678));
        QCOMPARE(clips::ProbeClip(target).frames, 3000);
        QVERIFY(m_messages.isEmpty());
        // A second run finds the name taken and says so; the first copy stays.
        const auto size = fs::file_size(target);
        QVERIFY(!RestampToTheEnd(m_temporary, target, 5678));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().contains(QString::fromStdString(target)));
        QCOMPARE(fs::file_size(target), size);
        fs::remove(target);
    }
};

// As the Q_OBJECT class lives in this .cpp file, its moc output is included right below.
VISTREL_QTEST_MAIN(TestTrimSave)
#include "test_trim_save.moc"
