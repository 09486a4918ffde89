// The real window sending its captures to a real archive (Orthanc, started by the test on loopback): stills
// taken in Live reach it under their patient and examination, a capture sent again and a change of ID, the
// audit log naming what the archive keeps, an archive that is down, and the archive's settings window.
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "archive/dicom_peers.h"
#include "archive/outbox.h"
#include "clip_fixture.h"
#include "dialogs/archive_settings_dialog.h"
#include "dialogs/keypad_get_id.h"
#include "library/cell_widget.h"
#include "platform/termination_signals.h"
#include "runner/qtest_main.h"
#include "screen/cell_menus.h"
#include "screen/menu_tables.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "storage/settings.h"
#include "worklist/worklist_servers.h"

using testing_support::AnswerPopup;
using testing_support::ClickButton;
using testing_support::ClickPopupItem;
using testing_support::DialogAnswerer;
using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::SignalWhen;
using testing_support::TempHome;
using testing_support::TypeOnKeys;
using testing_support::TypeThenPress;

namespace {

// The configuration a clinic writes to send to the archive at that port (called by that AE title), with
// reports back to ownPort.
storage::Settings ArchiveSettings(std::uint16_t port, std::uint16_t ownPort,
                                  const std::string& aeTitle = "ARCHIVE") {
    // The ports go in as decimal text. A caller that needs more entries adds them to the returned
    // object before saving it, as the worklist test does.
    storage::Settings settings;
    settings.Set(storage::kPacsAeTitle, aeTitle);
    settings.Set(storage::kPacsHost, "127.0.0.1");
    settings.Set(storage::kPacsPort, std::to_string(port));
    settings.Set(storage::kOwnPort, std::to_string(ownPort));
    settings.Set(storage::kInstitution, "耳鼻科 Clinic");
    return settings;
}

// The file name is appended directly to the data folder, which therefore has to end in a
// separator. Tests that want an archive from the start call this before they construct the window
// on the same folder. The result of the save is passed on so that they can stop at once if it
// failed.
bool WriteConfiguration(const TempHome& home, const storage::Settings& settings) {
    return storage::SaveSettings((home.dataFolder() + QStringLiteral("Vistrel_config.ini")).toStdString(),
                                 settings);
}

// Uses the default AE title ARCHIVE. The test of a rejected association needs another title and
// calls WriteConfiguration itself.
bool ConfigureArchive(const TempHome& home, std::uint16_t port, std::uint16_t ownPort) {
    return WriteConfiguration(home, ArchiveSettings(port, ownPort));
}

// How many entries of a level (Patient, Study, Series, Instance) the archive holds for a patient ID.
int CountInArchive(const OrthancArchive& archive, const std::string& level, const std::string& patientId) {
    // The search runs on the archive's own REST interface, so the count does not depend on what
    // the program believes it has sent.
    const std::string found =
        archive.Rest("POST", "/tools/find",
                     "{\"Level\":\"" + level + "\",\"Query\":{\"PatientID\":\"" + patientId + "\"}}");
    // An answer without an array means that the question itself failed. It gives -1, which no
    // caller expects, so a check for 0 entries cannot pass merely because the archive gave no
    // proper answer.
    if (found.find('[') == std::string::npos) return -1;
    int count = 0;
    // The answer is an array of quoted identifiers, so each entry brings two quotation marks:
    // ["a","b"] has four and gives 2, while [] has none and gives 0.
    for (const char c : found) count += c == '"' ? 1 : 0;
    return count / 2;
}

// Takes the index lines that end in .jpg, in the order the index keeps them. The length test comes
// first because the subtraction of 4 would wrap around on a shorter line. Callers wait on the size
// of this list to know that a capture has been saved, and use entry 0 only after that.
std::vector<std::string> Stills(CVistrel2Dlg& window) {
    std::vector<std::string> stills;
    for (const std::string& line : window.library().index().DataLines())
        if (line.size() > 4 && line.compare(line.size() - 4, 4, ".jpg") == 0) stills.push_back(line);
    return stills;
}

// The cell must have a rectangle in the present layout, since the value is dereferenced directly;
// callers first wait for the mode that shows it. A rectangle at (100, 50) of 200 by 100 gives
// (200, 100).
QPoint Centre(const CVistrel2Dlg& window, int cell) {
    const screen::Rect r = *window.layoutResult().cellRects[static_cast<std::size_t>(cell)];
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Translates a still's index line into the cell number that Choose and Centre take: a still in the
// third pane gives kFirstPaneCell + 2. A still in none of the four panes gives -1, which is not a
// cell and must not be passed on.
int PaneOf(CVistrel2Dlg& window, const std::string& rel) {
    const auto panes = window.library().index().Snapshot().fourStillList;
    for (int i = 0; i < 4; ++i)
        if (panes[static_cast<std::size_t>(i)] == rel) return screen::kFirstPaneCell + i;
    return -1;
}

// Opens the cell's menu with a right click and clicks the given item in it. The texts the menu
// showed are checked after the click, so the action is already under way by then. A failed
// QVERIFY2 here leaves only this helper: the failure is recorded, but the calling test goes on.
void Choose(CVistrel2Dlg& window, int cell, int item) {
    const QStringList shown =
        AnswerPopup([&] { QTest::mouseClick(&window, Qt::RightButton, {}, Centre(window, cell)); },
                    [item](QMenu* menu) { ClickPopupItem(menu, item); });
    QVERIFY2(shown.contains(QStringLiteral("send to the archive again")), qPrintable(shown.join(u'|')));
}

// Whether a thumbnail shows the archive's green mark in its bottom-right corner.
bool ShowsArchivedMark(const library::CellWidget* cell) {
    // A single pixel decides, 15 from the right edge and 7 from the bottom: (145, 113) in an image
    // of 160 by 120. Limits are used instead of one exact colour, so a pixel of (0, 150, 60)
    // counts as the mark, while white does not because its red is 255.
    const QImage image = cell->image();
    const QColor c = image.pixelColor(image.width() - 15, image.height() - 7);
    return c.green() > 110 && c.red() < 40 && c.blue() < 90;
}

// The object the archive keeps under that SOP instance UID, fetched over its REST interface into the
// folder; "" when it has none.
std::string FetchObject(const OrthancArchive& archive, const std::string& uid, const std::string& folder) {
    // The UID is the plain body of the request. The archive answers with its own identifier for
    // the object, which differs from the UID and is what the download address below needs.
    const std::string found = archive.Rest("POST", "/tools/lookup", uid);
    const std::size_t key = found.find("\"ID\"");
    if (key == std::string::npos) return {};
    // Steps past the key and its colon to the quoted value. In "ID" : "ab-12" the search after the
    // colon finds the quotation mark before ab-12, the next one closes it, and the substring
    // between them is ab-12.
    const std::size_t open = found.find('"', found.find(':', key) + 1);
    const std::size_t close = found.find('"', open + 1);
    const std::string id = found.substr(open + 1, close - open - 1);
    const std::string path = folder + id + ".dcm";
    // The folder has to end in a separator, which the callers add, because the identifier follows
    // it directly. The option -s keeps curl's progress display out of the way.
    CommandOutput("curl -s -o '" + path + "' http://127.0.0.1:" + std::to_string(archive.http_port()) +
                  "/instances/" + id + "/file");
    return path;
}

// Reads the whole log afresh at each call, so the text holds what had been written up to that
// moment.
QString AuditLog(const TempHome& home) {
    return QString::fromUtf8(
        testing_support::ReadAll(home.dataFolder() + QStringLiteral("Vistrel_audit.log")));
}

}  // namespace

class ArchiveWindowTest : public QObject {
    Q_OBJECT
private slots:
    void stillsReachTheArchiveAndAChangeOfIdIsSentAndAudited();
    void anArchiveThatIsDownChangesNothingButTheLine();
    void theSettingsWindowTestsTheConnectionAndStartsSending();
    void aRejectedAssociationIsShownAndTheStillWaits();
    void aPatientChosenFromTheWorklistReachesTheArchiveUnderTheOrder();
    // Qt Test pairs this slot with the one of the same name without _data: it supplies the rows,
    // and the test below runs once for each of them.
    void signalWhileTheArchiveHangsEndsInOrder_data();
    void signalWhileTheArchiveHangsEndsInOrder();
};

// Follows the same examination through one run of the program: two stills, a recording, a second
// sending and a change of ID. The steps build on each other, since the counts carry over and the
// UID of the first still is used again for the second sending and for the audit log.
void ArchiveWindowTest::stillsReachTheArchiveAndAChangeOfIdIsSentAndAudited() {
    // The port is chosen before anything starts because both sides must agree on it: the archive
    // is told to report back there, and the program's configuration names it as its own.
    const std::uint16_t ownPort = FreePort();
    OrthancArchive archive("VISTREL", ownPort);
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    TempHome home;
    QVERIFY(ConfigureArchive(home, archive.dicom_port(), ownPort));
    MessageRecorder messages;
    // Has to exist before StartPastKeypad, which is where the start-up keypad appears and waits
    // for its answer.
    KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
    CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    const std::shared_ptr<archive::ArchiveLink> link = window.archiveLink();
    QVERIFY(link != nullptr);
    auto* line = window.findChild<QLabel*>(QStringLiteral("archiveStatus"));
    QVERIFY(line != nullptr && line->isVisible());

    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{1}, 5000);
    QTest::qWait(1100);  // the next still gets a name of its own
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{2}, 5000);

    // Both in the archive, committed, under patient 00001234 in one study and one series.
    QTRY_COMPARE_WITH_TIMEOUT(CountInArchive(archive, "Instance", "00001234"), 2, 30000);
    // The archive can hold the objects before the program's queue has emptied, so this is waited
    // for separately. Held is asked only once further down and would not wait by itself.
    QTRY_COMPARE_WITH_TIMEOUT(link->Status().waiting, std::size_t{0}, 30000);
    QCOMPARE(CountInArchive(archive, "Study", "00001234"), 1);
    QCOMPARE(CountInArchive(archive, "Series", "00001234"), 1);
    const std::string saveFolder = window.library().saveFolder();
    const std::string first = Stills(window)[0];
    // The link is asked by the full path of the file. The UID it returns identifies the still in
    // the archive for the rest of the test.
    const auto held = link->Held(saveFolder + first);
    QVERIFY(held.has_value());
    // The starting value for the second sending below, which has to bring this to 2.
    QCOMPARE(archive.TimesReceived(held->sop_instance_uid), 1);
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), QStringLiteral("Archive: all sent"), 5000);
    QVERIFY(messages.messages.isEmpty());
    // The two newest captures, in the first two thumbnails, carry the mark.
    auto* slot0 =
        window.findChild<library::CellWidget*>(QStringLiteral("c%1").arg(screen::id::Thumbnails[0]));
    auto* slot1 =
        window.findChild<library::CellWidget*>(QStringLiteral("c%1").arg(screen::id::Thumbnails[1]));
    // Polled, because the thumbnails may be drawn again a little after the queue has emptied.
    QTRY_VERIFY(ShowsArchivedMark(slot0) && ShowsArchivedMark(slot1));

    // The examination's recording, kept with the trim button, goes as a video of the same series, its
    // frames all there and the object valid.
    QTest::keyClick(&window, Qt::Key_F2);
    QTRY_COMPARE(window.displayMode(), screen::DisplayMode::Playback);
    // With the markers at both ends the trim button sleeps; its command keeps the whole recording.
    QTRY_VERIFY(window.playback().state().FrameCount.load() > 0);
    QVERIFY(window.commands().trigger(screen::Command::TrimSave));
    std::string recording;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Every poll searches the index again, since the recording is listed only once it has
            // been saved. The extension starts at character 27 and is four long, so with a length
            // of 31 it ends the line. If several lines match, the last one is taken.
            for (const std::string& l : window.library().index().DataLines())
                if (l.size() == 31 && l.compare(27, 4, ".wmv") == 0 && l.compare(13, 2, "20") == 0)
                    recording = l;
            return !recording.empty();
        }(),
        10000);
    // Two stills and one recording make three. The longer limit leaves time for the video to be
    // prepared and sent.
    QTRY_COMPARE_WITH_TIMEOUT(CountInArchive(archive, "Instance", "00001234"), 3, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(link->Status().waiting, std::size_t{0}, 30000);
    QCOMPARE(CountInArchive(archive, "Series", "00001234"), 1);
    const auto video = link->Held(saveFolder + recording);
    QVERIFY(video.has_value());
    // Removes its folder when it goes out of scope, so it has to live as long as the fetched
    // object is being read.
    QTemporaryDir fetched;
    const std::string object =
        FetchObject(archive, video->sop_instance_uid, fetched.path().toStdString() + "/");
    QVERIFY(!object.empty());
    int status = -1;
    // Error output is joined to standard output so that the validator's messages land in the
    // string that is searched. The text decides, and is shown if the check fails.
    const std::string verified = CommandOutput("dciodvfy '" + object + "' 2>&1", &status);
    QVERIFY2(verified.find("Error") == std::string::npos, verified.c_str());
    const std::string frames = CommandOutput("dcmdump -Un +P NumberOfFrames '" + object + "' 2>/dev/null");
    // Counts the frames in the saved recording itself, as a reference independent of the object
    // sent. It must be above 0, or the comparison below would say nothing.
    const int clipFrames = testing_support::RunFfprobe(QString::fromStdString(saveFolder + recording)).frames;
    QVERIFY(clipFrames > 0);
    // dcmdump prints the value in square brackets. Searching with them makes the whole number
    // match: a clip of 9 frames looks for [9], which is not found in [90].
    QVERIFY2(frames.find("[" + std::to_string(clipFrames) + "]") != std::string::npos, frames.c_str());

    // Sent again from the cell's menu: the same object once more.
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_COMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    QVERIFY(!line->isVisible());  // no room over the four stills
    // The first still must be in one of the four panes; otherwise there is no cell on which to
    // open the menu.
    const int pane = PaneOf(window, first);
    QVERIFY(pane >= 0);
    Choose(window, pane, screen::menu::SendToArchiveAgain);
    QTRY_COMPARE_WITH_TIMEOUT(archive.TimesReceived(held->sop_instance_uid), 2, 30000);
    // An instance is identified by its SOP instance UID. Sending it again under the same UID
    // raises the number of times it was received but not the number of instances; a new UID would
    // make this 4.
    QCOMPARE(CountInArchive(archive, "Instance", "00001234"), 3);  // the same object, not a new one

    // Filed under 5678: the new still goes to the archive under that ID; the audit log names the object
    // the archive keeps under the old one.
    DialogAnswerer<dialogs::CGetID> ids([](dialogs::CGetID* k) {
        // Typed without zeros, but looked for in the archive as 00005678: the ID is filled up to
        // eight digits, just as 1234 was found under 00001234.
        TypeOnKeys(k, QStringLiteral("5678"));
        ClickButton(k, "okButton");
    });
    // The pane is looked up again instead of reusing the earlier number, so the menu opens on this
    // still wherever it stands now.
    Choose(window, PaneOf(window, first), screen::menu::ChangeId);
    QTRY_COMPARE(ids.answered, 1);
    QTRY_COMPARE_WITH_TIMEOUT(CountInArchive(archive, "Instance", "00005678"), 1, 30000);
    // Read once, after the still has arrived under the new ID. The UID searched for is the one
    // noted before the change, as that is the object left under the old ID.
    const QString audit = AuditLog(home);
    QVERIFY2(audit.contains(QStringLiteral("archive-keeps")), qPrintable(audit));
    QVERIFY2(audit.contains(QString::fromStdString(held->sop_instance_uid)), qPrintable(audit));
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

void ArchiveWindowTest::anArchiveThatIsDownChangesNothingButTheLine() {
    TempHome home;
    QVERIFY(ConfigureArchive(home, FreePort(), FreePort()));  // nobody listens there
    {
        // The inner block ends the life of the window before the outbox is opened below, so what
        // is counted there is what remains on disk without the running program.
        MessageRecorder messages;
        KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
        CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
        window.resize(1280, 720);
        QVERIFY(testing_support::StartPastKeypad(window, keypad));
        QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{1}, 5000);
        QTest::qWait(1100);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{2}, 5000);
        auto* line = window.findChild<QLabel*>(QStringLiteral("archiveStatus"));
        QVERIFY(line != nullptr && line->isVisible());
        // Both captures are counted as waiting before the mark is looked at, so its absence is
        // checked on stills that have already been queued.
        QTRY_COMPARE_WITH_TIMEOUT(line->text(), QStringLiteral("Archive: 2 waiting"), 5000);
        auto* slot0 =
            window.findChild<library::CellWidget*>(QStringLiteral("c%1").arg(screen::id::Thumbnails[0]));
        QVERIFY(!ShowsArchivedMark(slot0));
        // Still in Live and without a message box: a failure to send does not interrupt the
        // examination.
        QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(u'|')));
        window.close();
    }
    // What was not sent waits in the outbox for the next run.
    std::string error;
    const auto outbox =
        archive::Outbox::Open((home.dataFolder() + QStringLiteral("archive/outbox")).toStdString(), error);
    QVERIFY2(outbox != nullptr, error.c_str());
    QCOMPARE(outbox->Items().size(), std::size_t{2});
}

void ArchiveWindowTest::theSettingsWindowTestsTheConnectionAndStartsSending() {
    const std::uint16_t ownPort = FreePort();
    OrthancArchive archive("VISTREL", ownPort);
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    TempHome home;
    MessageRecorder messages;
    // Cancelling the keypad opens the window without an examination, which is enough here as
    // nothing is captured.
    KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "cancelButton")};
    CVistrel2Dlg window{{}, home.dataFolder().toStdString()};
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QVERIFY(window.archiveLink() == nullptr);  // no archive set: nothing of it shows

    // Both strings are filled while the settings window is open and checked after it has closed,
    // so they are declared outside the callback.
    QString tested;
    QString refused;
    DialogAnswerer<dialogs::ArchiveSettingsDialog> settings([&](dialogs::ArchiveSettingsDialog* dialog) {
        auto field = [dialog](int k) {
            // The fields are found by number: as the typing below shows, 0 is the AE title, 1 the
            // host, 2 the port and 4 the program's own port.
            return dialog->findChild<QLineEdit*>(QStringLiteral("archiveField%1").arg(k));
        };
        QTest::keyClicks(field(0), QStringLiteral("ARCHIVE"));
        QTest::keyClicks(field(1), QStringLiteral("127.0.0.1"));
        QTest::keyClicks(field(2), QStringLiteral("70000"));
        // A port has 16 bits and ends at 65535, so 70000 must not be accepted. The rest of the
        // callback works on the same dialog and relies on its still being open.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        refused = dialog->resultText();  // a port that is none is refused, the window stays
        // keyClicks adds to the text already there. Without clearing, the right port would be
        // typed behind 70000.
        field(2)->clear();
        QTest::keyClicks(field(2), QString::number(archive.dicom_port()));
        field(4)->clear();
        QTest::keyClicks(field(4), QString::number(ownPort));
        // Connected before the button is pressed, so that the end of the test cannot be missed. If
        // it does not come within 20 seconds, QVERIFY leaves this callback, and the text of the
        // result stays empty.
        QSignalSpy ended(dialog, &dialogs::ArchiveSettingsDialog::testEnded);
        ClickButton(dialog, "archiveTest");
        QVERIFY(ended.wait(20000));
        // Has to be read before the second OK, which closes the window.
        tested = dialog->resultText();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    auto* menuButton = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Menu));
    QVERIFY(menuButton != nullptr);
    const QStringList shown =
        AnswerPopup([menuButton] { QTest::mouseClick(menuButton, Qt::LeftButton); },
                    [](QMenu* menu) { ClickPopupItem(menu, screen::menu::ArchiveSettings); });
    QVERIFY2(shown.contains(QStringLiteral("Archive (DICOM)...")), qPrintable(shown.join(u'|')));
    // The texts checked next are filled by the callback, so its having run comes first.
    QTRY_COMPARE(settings.answered, 1);
    QVERIFY2(refused.contains(QStringLiteral("70000")), qPrintable(refused));
    QCOMPARE(tested, QStringLiteral("The archive answers."));
    // The link was null at the start and appears in the same run, so sending begins without a
    // restart.
    QTRY_VERIFY(window.archiveLink() != nullptr);

    // Kept in the configuration file at once.
    storage::Settings written;
    // Read back from the file, not from the window, so the check covers what the next start would
    // find.
    storage::LoadSettings((home.dataFolder() + QStringLiteral("Vistrel_config.ini")).toStdString(), written);
    QCOMPARE(written.Get(storage::kPacsHost), std::string("127.0.0.1"));
    QCOMPARE(written.Get(storage::kPacsPort), std::to_string(archive.dicom_port()));
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(u'|')));
    window.close();
}

// The patient chosen from the worklist: the stills of the examination reach the archive with the name as the
// clinic's system wrote it, the birth date, sex and accession number, filed under the order's study.
void ArchiveWindowTest::aPatientChosenFromTheWorklistReachesTheArchiveUnderTheOrder() {
    WlmScpFs worklist(TodaysPatients());
    QVERIFY2(worklist.Start(), worklist.log().c_str());
    const std::uint16_t ownPort = FreePort();
    OrthancArchive archive("VISTREL", ownPort);
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    TempHome home;
    // Worklist and archive are set in the same file, so the window finds both when it starts.
    storage::Settings settings = ArchiveSettings(archive.dicom_port(), ownPort);
    settings.Set(storage::kWorklistAeTitle, "WORKLIST");
    settings.Set(storage::kWorklistHost, "127.0.0.1");
    settings.Set(storage::kWorklistPort, std::to_string(worklist.port()));
    QVERIFY(WriteConfiguration(home, settings));
    MessageRecorder messages;
    KeypadAnswerer keypad([](dialogs::CGetNewID* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("worklistList"));
        QVERIFY(list != nullptr);
        // The list fills only when the worklist server has answered, while the keypad is already
        // open. The row is therefore waited for before it is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(!list->findItems(QStringLiteral("00012345"), Qt::MatchContains).isEmpty(),
                                 20000);
        QListWidgetItem* yamada = list->findItems(QStringLiteral("00012345"), Qt::MatchContains).value(0);
        // An item view takes its mouse events on the viewport, and visualItemRect gives its
        // coordinates there. A click sent to the list itself could miss the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(yamada).center());
        ClickButton(dialog, "startCaptureButton");
    });
    CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    // The library keeps the ID as a number, so 00012345 becomes 12345. The archive is asked for
    // the form with eight digits.
    QCOMPARE(window.library().currentId(), 12345);
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{1}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(CountInArchive(archive, "Instance", "00012345"), 1, 30000);

    const std::shared_ptr<archive::ArchiveLink> link = window.archiveLink();
    // The archive can show the still before the link has noted that it is held. Polling here makes
    // it possible to use the value below without another check.
    QTRY_VERIFY_WITH_TIMEOUT(link->Held(window.library().saveFolder() + Stills(window)[0]).has_value(),
                             30000);
    const auto held = link->Held(window.library().saveFolder() + Stills(window)[0]);
    QTemporaryDir fetched;
    const std::string object =
        FetchObject(archive, held->sop_instance_uid, fetched.path().toStdString() + "/");
    QVERIFY(!object.empty());
    // Returns the line that dcmdump prints for one attribute, not the bare value, which is why the
    // checks below search for the value in brackets.
    const auto value = [&object](const char* tag) {
        return CommandOutput("dcmdump -Un +P " + std::string(tag) + " '" + object + "' 2>/dev/null");
    };
    const std::string name = value("PatientName");
    // The three spellings, in Latin letters, kanji and kana, are separated by equals signs.
    // Matching them together also proves their order and that none was dropped.
    QVERIFY2(name.find("[Yamada^Tarou=山田^太郎=やまだ^たろう]") != std::string::npos, name.c_str());
    QVERIFY(value("PatientBirthDate").find("[19800102]") != std::string::npos);
    QVERIFY(value("PatientSex").find("[M]") != std::string::npos);
    QVERIFY(value("AccessionNumber").find("[ACC-1]") != std::string::npos);
    QVERIFY(value("StudyInstanceUID").find("[1.2.826.0.1.3680043.10.999.11]") != std::string::npos);
    // ISO_IR 192 declares UTF-8. Without it a reader of the object could not decode the kanji and
    // kana of the name.
    QVERIFY(value("SpecificCharacterSet").find("[ISO_IR 192]") != std::string::npos);
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(u'|')));
    window.close();
}

// The archive does not know the AE title the clinic typed: it rejects the association. The still waits in the
// queue with the archive's reason, shown in the settings window and on the line's tooltip.
void ArchiveWindowTest::aRejectedAssociationIsShownAndTheStillWaits() {
    const std::uint16_t ownPort = FreePort();
    OrthancArchive archive("VISTREL", ownPort);
    QVERIFY2(archive.WaitReady(), archive.log().c_str());
    TempHome home;
    // Host and port are right and only the title is wrong, so the connection succeeds and the
    // refusal comes from the archive itself.
    QVERIFY(WriteConfiguration(home, ArchiveSettings(archive.dicom_port(), ownPort, "NOTTHEARCHIVE")));
    MessageRecorder messages;
    KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
    CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{1}, 5000);
    const std::shared_ptr<archive::ArchiveLink> link = window.archiveLink();
    QVERIFY(link != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(link->Status().last_failure.find("rejected") != std::string::npos, 20000);
    auto* line = window.findChild<QLabel*>(QStringLiteral("archiveStatus"));
    QTRY_VERIFY(line->toolTip().contains(QStringLiteral("rejected")));
    QCOMPARE(line->text(), QStringLiteral("Archive: 1 waiting"));
    // The archive must have answered for this to be 0, as a failed search gives -1.
    QCOMPARE(CountInArchive(archive, "Instance", "00001234"), 0);

    QString shown;
    // Only reads the list of what was not sent, then closes the window without accepting it, so
    // the configuration stays as it was.
    DialogAnswerer<dialogs::ArchiveSettingsDialog> answer([&](dialogs::ArchiveSettingsDialog* dialog) {
        shown = dialog->notSentText();
        dialog->reject();
    });
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_COMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    auto* menuButton = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Menu));
    AnswerPopup([menuButton] { QTest::mouseClick(menuButton, Qt::LeftButton); },
                [](QMenu* menu) { ClickPopupItem(menu, screen::menu::ArchiveSettings); });
    QTRY_COMPARE(answer.answered, 1);
    QVERIFY2(shown.contains(QString::fromStdString(Stills(window)[0])), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("rejected")), qPrintable(shown));
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join(u'|')));
    window.close();
}

void ArchiveWindowTest::signalWhileTheArchiveHangsEndsInOrder_data() {
    QTest::addColumn<bool>("settingsOpen");
    QTest::newRow("a still is being sent") << false;
    QTest::newRow("the settings window tests the connection") << true;
}

// An archive that takes the connection and never answers: the sender, or the settings window's test, waits
// on it when SIGTERM comes. The program ends in order all the same, and the still stays in the outbox.
void ArchiveWindowTest::signalWhileTheArchiveHangsEndsInOrder() {
    QFETCH(bool, settingsOpen);
    // The port is 0 if the listener could not be set up, and then there would be nothing to hang
    // on.
    SilentListener archive;
    QVERIFY(archive.port() != 0);
    TempHome home;
    QVERIFY(ConfigureArchive(home, archive.port(), FreePort()));
    MessageRecorder messages;
    KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
    CVistrel2Dlg window{testing_support::PatternCamera(), home.dataFolder().toStdString()};
    // Declared after the window, and so destroyed before it: the callback refers to the window and
    // must not outlive it.
    platform::TerminationSignals termination([&window] { window.TerminationRequested(); });
    window.resize(1280, 720);
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Stills(window).size(), std::size_t{1}, 5000);
    QVERIFY(window.archiveLink() != nullptr);

    bool testing = false;
    DialogAnswerer<dialogs::ArchiveSettingsDialog> settings([&](dialogs::ArchiveSettingsDialog* dialog) {
        ClickButton(dialog, "archiveTest");
        // Becomes true only if the dialog is still asking right after the click. The signal below
        // waits for this, so it arrives in the middle of the connection test.
        testing = dialog->resultText() == QStringLiteral("Asking the archive...");
    });
    // The signal needs more than 1500 ms on this clock and, in the second row, a running
    // connection test as well: at 1600 ms the first row gets it, while the second waits until
    // testing is true. It is set up before the menu is opened, so that it is already in place when
    // the settings window comes up.
    QElapsedTimer since;
    since.start();
    // The sender has had time to connect and wait for the archive's answer.
    SignalWhen signal([&] { return since.elapsed() > 1500 && (!settingsOpen || testing); });
    if (settingsOpen) {
        QTest::keyClick(&window, Qt::Key_F3);  // the menu of the four stills holds the settings
        QTRY_COMPARE(window.displayMode(), screen::DisplayMode::FourStills);
        auto* menuButton = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Menu));
        AnswerPopup([menuButton] { QTest::mouseClick(menuButton, Qt::LeftButton); },
                    [](QMenu* menu) { ClickPopupItem(menu, screen::menu::ArchiveSettings); });
    }
    QTRY_VERIFY_WITH_TIMEOUT(signal.raised(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    // In the second row the settings window was open when the signal came, so it too must have
    // closed, not just the main window.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The link is gone before the outbox is opened below, although the archive never answered it.
    QVERIFY(window.archiveLink() == nullptr);

    std::string error;
    const auto outbox =
        archive::Outbox::Open((home.dataFolder() + QStringLiteral("archive/outbox")).toStdString(), error);
    QVERIFY2(outbox != nullptr, error.c_str());
    QCOMPARE(outbox->Items().size(), std::size_t{1});
}

// The class with Q_OBJECT is defined in a source file, so the code moc generates for it is
// included after it; without that include the program would not link.
VISTREL_QTEST_MAIN(ArchiveWindowTest)
#include "test_archive_window.moc"
