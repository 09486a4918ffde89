// ExportMp4 and SaveAs on real clips and stills in a temporary folder: the progress window, the file an
// independent reader finds, and every failure reported with nothing left behind.
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include "clip_support.h"
#include "platform/message_box.h"
#include "playback/export_mp4.h"
#include "playback/export_progress.h"
#include "playback/save_as.h"
#include "runner/qtest_main.h"

namespace fs = std::filesystem;
using playback::SaveAsResult;
using playback::SaveFileQuestion;

// Two helpers run an export or a save to its end on the event loop and count how often the end was
// told; the slots then compare the result, the messages and the contents of the output folder. The
// clip and the still are made once and shared by the tests, so no test may change them, while the
// output folder is emptied before each one.
class TestExportMp4 : public QObject {
    Q_OBJECT

private:
    // Its path ends in a slash, so the other paths are built by plain appending. The folder goes
    // away with this object, after the last test.
    clips::TempDir m_root;
    std::string m_clip;  // 95 frames, 30 fps, 64 x 48
    std::string m_still;
    std::string m_out;  // a folder outside the library
    // Filled by the message responder in the order the texts arrive and cleared before each test,
    // so a comparison with a one-entry list also proves that nothing was reported twice.
    QStringList m_messages;

    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // An export followed to its end: whether it started, and what its end told (once, checked).
    struct Exported {
        bool started = false;
        bool ok = false;
        // A count rather than a flag, so that an end never told (0) and one told twice (2) both
        // differ from the expected 1.
        int ends = 0;
    };
    static Exported ExportToTheEnd(const std::string& source, const std::string& target, QWidget* owner,
                                   const std::function<void(playback::CExportProgress&)>& watch) {
        Exported run;
        run.started = playback::ExportMp4(
            source, target, owner,
            [&run](bool ok) {
                run.ok = ok;
                ++run.ends;
            },
            watch);
        // Only a started export is waited for; a refused one returns with whatever the call itself
        // told. The result of the wait can be dropped because a timeout leaves the count at 0,
        // which the callers' checks catch.
        if (run.started) (void)QTest::qWaitFor([&run] { return run.ends > 0; }, 60000);
        // Whatever was still queued has been delivered: a second end would show here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return run;
    }

    // A save as followed to its end: its result when it was told exactly once, else no result of the enum.
    static SaveAsResult SaveAsToTheEnd(const std::string& source, const playback::SaveFileChooser& choose) {
        // Every result is collected instead of only the last, so a second one cannot hide behind
        // the first. The wait also covers a result told before SaveAs returns, as the list is then
        // already filled.
        std::vector<SaveAsResult> told;
        playback::SaveAs(nullptr, source, choose, [&told](SaveAsResult result) { told.push_back(result); });
        (void)QTest::qWaitFor([&told] { return !told.empty(); }, 60000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return told.size() == 1 ? told.front() : static_cast<SaveAsResult>(-1);
    }

private slots:
    // Runs once before the other slots and their data functions, which rely on the paths set here.
    void initTestCase() {
        QVERIFY(!m_root.path().empty());
        m_clip = m_root.path() + "gazou/2024/0000123420240615103045.wmv";
        m_still = m_root.path() + "gazou/2024/0000123420240615103050.jpg";
        m_out = m_root.path() + "out/";
        // WriteClip also creates the folder that the still goes into, so it must come before the
        // still is written: an ofstream creates no folders.
        QVERIFY(clips::WriteClip(m_clip, 95));
        // These 13 bytes need not decode as a picture: copies are compared byte by byte, and the
        // same file serves as the source that is no video.
        std::ofstream(m_still, std::ios::binary) << std::string("\xff\xd8 a still \xff\xd9", 13);
        platform::SetMessageResponder([this](const QString& text) {
            m_messages << text;
            return QMessageBox::Ok;
        });
    }
    // Runs before every test and every data row. Without the emptied folder, files of an earlier
    // test would break the checks on what was left behind.
    void init() {
        m_messages.clear();
        fs::remove_all(m_out);
        fs::create_directories(m_out);
    }
    // The responder holds a pointer to this object, so it is taken out before the object goes.
    void cleanupTestCase() { platform::SetMessageResponder({}); }

    void exportShowsProgressAndWritesEveryFrame() {
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const std::string target = m_out + "visit.mp4";
        QList<int> shown;
        bool ownerDisabled = false;
        QString title;
        playback::CExportProgress* window = nullptr;
        // The owner's state and the title are taken inside the callback, while the window is
        // there. After the run the window pointer is only compared with null, never followed.
        const Exported run = ExportToTheEnd(m_clip, target, &owner, [&](playback::CExportProgress& w) {
            window = &w;
            title = w.windowTitle();
            ownerDisabled = !owner.isEnabled();
            // Using the window as the context object ends the connection together with the window.
            QObject::connect(&w, &playback::CExportProgress::percentShown, &w, [&](int p) { shown << p; });
            const auto* text = w.findChild<QLabel*>(QStringLiteral("progressText"));
            // The label's starting text becomes the first entry: 0 when it reads as expected, -1
            // otherwise, so a wrong text fails the comparison of the whole list below.
            if (text) shown << (text->text() == QStringLiteral("MP4 save... 0%") ? 0 : -1);
        });
        QVERIFY(run.started);
        QCOMPARE(run.ends, 1);
        QVERIFY(run.ok);
        QVERIFY(window != nullptr);
        QCOMPARE(title, QStringLiteral("MP4 save"));
        QVERIFY2(ownerDisabled, "the main window takes no input while the export runs");
        QVERIFY(owner.isEnabled());
        // The 0 comes from the label. The rest are whole percentages, rounded down, after every
        // tenth of the 95 frames: 10 frames give 10.5, shown as 10, 20 give 21.05, shown as 21,
        // and 90 give 94.7, shown as 94. The end shows 100.
        QCOMPARE(shown, (QList<int>{0, 10, 21, 31, 42, 52, 63, 73, 84, 94, 100}));

        const clips::Probe probe = clips::ProbeClip(target);
        QVERIFY(probe.ok);
        QCOMPARE(QString::fromStdString(probe.codec), QStringLiteral("mpeg4"));
        QCOMPARE(probe.frames, 95);
        QCOMPARE(QString::fromStdString(probe.rate), QStringLiteral("30/1"));
        QCOMPARE(probe.width, 64);
        QCOMPARE(probe.height, 48);
        const std::vector<cv::Mat> frames = clips::DecodeAll(target);
        QCOMPARE(int(frames.size()), 95);
        // The last picture still shows its number, so the frames were not merely counted: the
        // final one arrived with its content and in its place.
        QCOMPARE(clips::FrameNumber(frames[94]), 94);
        QCOMPARE(clips::FolderNames(m_out), std::vector<std::string>{"visit.mp4"});
    }

    // The window is closed from within the callback. The export must still tell one successful
    // end, write all 95 frames and give the owner its input back.
    void closingTheProgressWindowLetsTheExportFinish() {
        QWidget owner;
        owner.show();
        const std::string target = m_out + "closed.mp4";
        bool closed = false;
        const Exported run =
            ExportToTheEnd(m_clip, target, &owner, [&](playback::CExportProgress& w) { closed = w.close(); });
        QVERIFY(run.started);
        QCOMPARE(run.ends, 1);
        QVERIFY(run.ok);
        QVERIFY(closed);
        QCOMPARE(clips::ProbeClip(target).frames, 95);
        QVERIFY(owner.isEnabled());
    }

    void exportFailuresShowNoWindowAndLeaveNothing_data() {
        QTest::addColumn<bool>("badSource");
        QTest::newRow("a source that is no video") << true;
        QTest::newRow("a folder that does not exist") << false;
    }
    // Each row spoils one side only: the still as source with a usable folder, or the good clip
    // with a missing folder. A refused start is told by the return value alone, so the end
    // callback must stay at 0 calls. The empty output folder also shows that the missing folder
    // was not created.
    void exportFailuresShowNoWindowAndLeaveNothing() {
        QFETCH(bool, badSource);
        const std::string source = badSource ? m_still : m_clip;
        const std::string target = badSource ? m_out + "x.mp4" : m_out + "missing/x.mp4";
        bool windowShown = false;
        const Exported run =
            ExportToTheEnd(source, target, nullptr, [&](playback::CExportProgress&) { windowShown = true; });
        QVERIFY(!run.started);
        QCOMPARE(run.ends, 0);
        QVERIFY(!windowShown);
        QVERIFY(clips::FolderNames(m_out).empty());
    }

    void saveAsProposesNamesAndCopiesOrExports_data() {
        QTest::addColumn<bool>("recording");
        QTest::newRow("a recording is exported to .mp4") << true;
        QTest::newRow("a still is copied unchanged") << false;
    }
    void saveAsProposesNamesAndCopiesOrExports() {
        QFETCH(bool, recording);
        const std::string source = recording ? m_clip : m_still;
        SaveFileQuestion asked;
        const QString chosen = QString::fromStdString(m_out + (recording ? "chosen.mp4" : "chosen.jpg"));
        // Keeps the question for the checks below and answers at once in place of a file dialog.
        const auto choose = [&](QWidget*, const SaveFileQuestion& question) {
            asked = question;
            return chosen;
        };
        QCOMPARE(SaveAsToTheEnd(source, choose), SaveAsResult::kSaved);
        QVERIFY(m_messages.isEmpty());
        if (recording) {
            // The proposed name keeps the recording's stem and changes only the extension from
            // .wmv to .mp4; the still's proposal keeps its name whole.
            QCOMPARE(asked.defaultName, QStringLiteral("0000123420240615103045.mp4"));
            QCOMPARE(asked.defaultSuffix, QStringLiteral("mp4"));
            QCOMPARE(clips::ProbeClip(chosen.toStdString()).frames, 95);
        } else {
            QCOMPARE(asked.defaultName, QStringLiteral("0000123420240615103050.jpg"));
            QCOMPARE(asked.defaultSuffix, QStringLiteral("jpg"));
            QCOMPARE(Bytes(chosen.toStdString()), Bytes(m_still));
        }
        QCOMPARE(clips::FolderNames(m_out).size(), std::size_t{1});
    }

    // The older content is 13 bytes long, just like the still, so only comparing the bytes can
    // tell that the file was really replaced.
    void saveAsReplacesAFileTheUserAgreedToReplace() {
        const std::string target = m_out + "old.jpg";
        std::ofstream(target, std::ios::binary) << "older picture";
        const auto choose = [&](QWidget*, const SaveFileQuestion&) { return QString::fromStdString(target); };
        QCOMPARE(SaveAsToTheEnd(m_still, choose), SaveAsResult::kSaved);
        QCOMPARE(Bytes(target), Bytes(m_still));
    }

    void saveAsFailuresAreReported_data() {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("message");
        QTest::newRow("an export into a missing folder") << true << QStringLiteral("MP4 save failed.");
        QTest::newRow("a still copy into a missing folder")
            << false << QString::fromStdString("Failed to save the file.\n\n" + m_out + "missing/x.jpg");
    }
    // The failure must show both in the result and in exactly one message. The message for the
    // still names the full target path, while the one for the recording is a fixed text.
    void saveAsFailuresAreReported() {
        QFETCH(bool, recording);
        QFETCH(QString, message);
        const std::string target = m_out + (recording ? "missing/x.mp4" : "missing/x.jpg");
        const auto choose = [&](QWidget*, const SaveFileQuestion&) { return QString::fromStdString(target); };
        QCOMPARE(SaveAsToTheEnd(recording ? m_clip : m_still, choose), SaveAsResult::kFailed);
        QCOMPARE(m_messages, QStringList{message});
        QVERIFY(clips::FolderNames(m_out).empty());
    }

    // Choosing the recording itself must not replace it with its own export.
    void saveAsOntoTheCaptureItselfLeavesItAsItIs() {
        // An export onto its own source is refused with a message and leaves the recording's bytes
        // alone. A still saved onto itself counts as saved, since the wanted content is already
        // there, but it must not be emptied on the way.
        const std::string before = Bytes(m_clip);
        const auto choose = [&](QWidget*, const SaveFileQuestion&) { return QString::fromStdString(m_clip); };
        QCOMPARE(SaveAsToTheEnd(m_clip, choose), SaveAsResult::kFailed);
        QCOMPARE(m_messages, QStringList{QStringLiteral("MP4 save failed.")});
        QVERIFY(Bytes(m_clip) == before);
        const std::string stillBefore = Bytes(m_still);
        const auto chooseStill = [&](QWidget*, const SaveFileQuestion&) {
            return QString::fromStdString(m_still);
        };
        QCOMPARE(SaveAsToTheEnd(m_still, chooseStill), SaveAsResult::kSaved);
        QVERIFY(Bytes(m_still) == stillBefore);
        // The clip and the still are the only two files in this folder, so a third would be a
        // leftover of one of the two saves.
        QCOMPARE(clips::FolderNames(m_root.path() + "gazou/2024/").size(), std::size_t{2});
    }

    // An empty name from the chooser means cancelled. With an empty source the chooser must not be
    // called at all, which is why the count stays at 1 after both saves.
    void saveAsCancelledOrEmptyDoesNothing() {
        int asked = 0;
        const auto cancel = [&](QWidget*, const SaveFileQuestion&) {
            ++asked;
            return QString();
        };
        QCOMPARE(SaveAsToTheEnd(m_clip, cancel), SaveAsResult::kCancelled);
        QCOMPARE(SaveAsToTheEnd("", cancel), SaveAsResult::kNothing);
        QCOMPARE(asked, 1);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(clips::FolderNames(m_out).empty());
    }
};

VISTREL_QTEST_MAIN(TestExportMp4)
#include "test_export_mp4.moc"
