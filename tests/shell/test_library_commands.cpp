// The library's right-click menus on the real main window, with right clicks delivered as mouse events:
// which menu each cell offers, delete, the searches by ID and by date, the change of an image's ID and the
// reference categories, over real files in a temporary data folder.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <tuple>

#include <QDate>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "dialogs/keypad_day_retr.h"
#include "dialogs/keypad_get_id.h"
#include "library/cell_widget.h"
#include "platform/message_box.h"
#include "runner/qtest_main.h"
#include "screen/cell_menus.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "storage/partial_name.h"
#include "storage/settings.h"

using testing_support::AnswerPopup;
using testing_support::ClickButton;
using testing_support::ClickPopupItem;
using testing_support::ClosePopup;
using testing_support::DialogAnswerer;
using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::TempHome;
using testing_support::TypeOnKeys;
using testing_support::TypeThenPress;

class LibraryCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void menusFollowTheCellAndTheMode();
    void deleteMovesToTrashAndClosesTheList();
    void deleteThatTheTrashRefusesKeepsTheFile();
    void deletingThePlayedRecordingStopsThePlayer();
    void searchByDateThenById();
    void shiftAndTheDateButtonAskForTheDate();
    void changeOfAStillsIdStampsTheNewId();
    void overwriteOfAStillSendsTheReplacedOneToTheTrash();
    void changeOfARecordingsIdMovesIt();
    void changeOfARecordingIsCheckedOffTheWindowsThread();
    void overwriteOfARecordingSendsTheReplacedOneToTheTrash();
    void aRecordingTheTrashRefusesIsKept();
    void changeOfARecordingThatFailsKeepsTheOriginal();
    void referenceCategories();
};

namespace {

// "overwrite OK?" is answered Yes; every box, that one included, is recorded in `messages`.
void AnswerOverwriteYes(QStringList& messages) {
    platform::SetMessageResponder([&messages](const QString& text) {
        messages << text;
        return text == QStringLiteral("overwrite OK?") ? QMessageBox::Yes : QMessageBox::Ok;
    });
}

const QString kStill = QStringLiteral("2024/0000123420240615103045.jpg");
const QString kClip = QStringLiteral("2024/0000123420240615104000.wmv");
const QString kTemporary = QStringLiteral("2024/0000123421240615110000.wmv");
const QString kOtherMorning = QStringLiteral("2024/0000555520240615090000.jpg");
const QString kOtherNoon = QStringLiteral("2024/0000555520240615120000.jpg");
const QString kDayBefore = QStringLiteral("2024/0000123420240614090000.jpg");
const QString kYearBefore = QStringLiteral("2023/0000123420230615080000.jpg");
const QString kFirstOfJune = QStringLiteral("2024/0000777720240601080000.jpg");
const QString kLegacy = QStringLiteral("2019/12345620190101120000.jpg");
constexpr int kClipFrames = 30;

bool WriteStill(const QString& path, int shade) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    cv::Mat still(240, 320, CV_8UC3, cv::Scalar(shade, 255 - shade, 90));
    cv::putText(still, "ID:00001234", {1, 18}, cv::FONT_HERSHEY_SIMPLEX, 0.7, {0, 0, 0}, 1, cv::LINE_AA);
    return cv::imwrite(path.toStdString(), still);
}

bool WriteClip(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    cv::VideoWriter writer(path.toStdString(), cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30.0,
                           cv::Size(320, 240), true);
    if (!writer.isOpened()) return false;
    for (int i = 0; i < kClipFrames; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(i * 8, 100, 50)));
    writer.release();
    return QFileInfo(path).size() > 0;
}

// The library every test starts from: patient 1234's stills, a recording and a temporary recording, two
// stills of patient 5555 on the same day, a still of 7777 earlier that month and a legacy still.
struct Library {
    TempHome home;
    QString save() const { return home.dataFolder() + QStringLiteral("gazou/"); }
    QString path(const QString& rel) const { return save() + rel; }
    bool write() const {
        int shade = 20;
        for (const QString& rel : {kStill, kOtherMorning, kOtherNoon, kDayBefore, kYearBefore, kFirstOfJune, kLegacy}) {
            if (!WriteStill(path(rel), shade)) return false;
            shade += 30;
        }
        return WriteClip(path(kClip)) && WriteClip(path(kTemporary));
    }
    QStringList dataLines() const {
        const QString text = QString::fromUtf8(testing_support::ReadAll(home.dataFolder() + QStringLiteral("Vistrel_data.txt")));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList auditLines() const {
        const QString text =
            QString::fromUtf8(testing_support::ReadAll(home.dataFolder() + QStringLiteral("Vistrel_audit.log")));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The audit lines without their time stamps: action, old and new path, old and new ID.
    QStringList auditEntries() const {
        QStringList entries;
        for (const QString& line : auditLines()) entries << line.section(QLatin1Char('\t'), 1);
        return entries;
    }
    QString trashed(const QString& rel) const {
        return home.trashFiles() + QLatin1Char('/') + rel.section(QLatin1Char('/'), -1);
    }
    bool inTrash(const QString& rel) const { return QFileInfo::exists(trashed(rel)); }
    bool blockTrash() const { return home.blockTrash(); }
    QStringList partialFiles(const QString& year) const {
        return QDir(save() + year)
            .entryList({QStringLiteral("*partial*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// An audit entry as auditEntries() gives it.
QString Entry(const char* action, const QString& oldRel, const QString& newRel, const char* oldId,
              const char* newId) {
    return QStringList{QString::fromLatin1(action), oldRel, newRel, QString::fromLatin1(oldId),
                       QString::fromLatin1(newId)}
        .join(QLatin1Char('\t'));
}
const QString kNone = QStringLiteral("-");

// Every test's start: the library on disk, and the real window up on patient 1234's four stills (the
// start-up keypad cancelled after typing the ID). Message boxes are recorded.
class Session {
public:
    bool start() {
        if (!m_lib.write()) return false;
        m_window.resize(1280, 720);
        return testing_support::StartPastKeypad(m_window, m_keypad) &&
               m_window.displayMode() == screen::DisplayMode::FourStills;
    }
    std::tuple<Library&, MessageRecorder&, CVistrel2Dlg&> parts() { return {m_lib, m_messages, m_window}; }

private:
    Library m_lib;
    MessageRecorder m_messages;
    KeypadAnswerer m_keypad{TypeThenPress(QStringLiteral("1234"), "cancelButton")};
    CVistrel2Dlg m_window{{}, m_lib.home.dataFolder().toStdString()};
};

QPoint Centre(const CVistrel2Dlg& window, int cell) {
    const screen::Rect r = *window.layoutResult().cellRects[static_cast<std::size_t>(cell)];
    return {r.x + r.w / 2, r.y + r.h / 2};
}

QStringList List(CVistrel2Dlg& window) {
    QStringList list;
    for (const std::string& entry : window.library().index().Snapshot().idFileList)
        list << QString::fromStdString(entry);
    return list;
}

// The slot showing a capture of the list (scrolling the list when needed), -1 when it is not listed.
int SlotOf(CVistrel2Dlg& window, const QString& rel) {
    const int i = static_cast<int>(List(window).indexOf(rel));
    if (i < 0) return -1;
    storage::FileIndex& index = window.library().index();
    const int top = index.Snapshot().listTop;
    if (i >= top && i < top + 10) return i - top;
    index.SetListTop(i);
    window.library().views().DrawThumbnailList(i);
    return 0;
}

int PaneOf(CVistrel2Dlg& window, const QString& rel) {
    const auto panes = window.library().index().Snapshot().fourStillList;
    for (int i = 0; i < 4; ++i)
        if (QString::fromStdString(panes[static_cast<std::size_t>(i)]) == rel) return screen::kFirstPaneCell + i;
    return -1;
}

// Right-clicks a cell; `answer` gets the menu if one opens. Returns what the menu showed.
QStringList RightClick(CVistrel2Dlg& window, int cell, const std::function<void(QMenu*)>& answer,
                       Qt::KeyboardModifiers modifiers = {}) {
    return AnswerPopup([&] { QTest::mouseClick(&window, Qt::RightButton, modifiers, Centre(window, cell)); },
                       answer);
}

// Chooses a command of a cell's menu.
void Choose(CVistrel2Dlg& window, int cell, int item, Qt::KeyboardModifiers modifiers = {}) {
    const QStringList shown =
        RightClick(window, cell, [item, modifiers](QMenu* menu) { ClickPopupItem(menu, item, modifiers); }, modifiers);
    QVERIFY2(!shown.isEmpty(), qPrintable(QStringLiteral("no menu on cell %1").arg(cell)));
}

const QStringList kFourStillsMenu = {
    QStringLiteral("削除、ゴミ箱へ(&D)"), QStringLiteral("画像のIDで検索"), QStringLiteral("画像の日付で検索"),
    QStringLiteral("画像IDの変更"),       QStringLiteral("別名で保存"),     QStringLiteral("参照ファイルに設定 >"),
    QStringLiteral("画像表示の取り消し")};

}  // namespace

void LibraryCommandsTest::menusFollowTheCellAndTheMode() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();

    // Patient 1234 has five captures: slot 5 is empty, and the temporary recording gets no menu.
    QCOMPARE(List(window).size(), 5);
    QVERIFY(RightClick(window, 5, ClosePopup).isEmpty());
    QVERIFY(RightClick(window, SlotOf(window, kTemporary), ClosePopup).isEmpty());
    QCOMPARE(RightClick(window, SlotOf(window, kStill), ClosePopup), QStringList{QStringLiteral("削除、ゴミ箱へ(&D)")});

    // A pane in FourStills: menu 147, its submenu named after the reference categories of the settings.
    const int pane = PaneOf(window, kStill);
    QVERIFY(pane >= 0);
    QStringList subTexts;
    QCOMPARE(RightClick(window, pane,
                        [&](QMenu* menu) {
                            for (int k = 0; k < 10; ++k) {
                                const int id = screen::menu::SetAsReference[static_cast<std::size_t>(k)];
                                subTexts << testing_support::PopupItem(menu, id)->text();
                            }
                            ClosePopup(menu);
                        }),
             kFourStillsMenu);
    QCOMPARE(window.library().targetCell(), pane);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(subTexts[k], QString::fromStdString(window.state().settings.Get(storage::kRef0Text + k)));

    // The pane shown alone: the view offers menu 156, without the cancel item; the hidden panes none.
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(window, pane));
    QCOMPARE(window.displayMode(), screen::DisplayMode::SingleStill);
    QCOMPARE(RightClick(window, screen::kViewCell, ClosePopup), kFourStillsMenu.mid(0, 6));

    // Back to the four panes: cancelling a pane's display empties that pane only, the file and list stay.
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(window, screen::kViewCell));
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);
    const auto before = window.library().index().Snapshot();
    Choose(window, pane, screen::menu::CancelDisplay);
    const auto after = window.library().index().Snapshot();
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        QCOMPARE(after.fourStillList[k], i == pane - screen::kFirstPaneCell ? std::string() : before.fourStillList[k]);
    }
    QCOMPARE(after.idFileList, before.idFileList);
    QVERIFY(QFileInfo::exists(lib.path(kStill)));
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

void LibraryCommandsTest::deleteMovesToTrashAndClosesTheList() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();
    storage::FileIndex& index = window.library().index();

    // The entry at the top of the scrolled list is deleted: the list scrolls up by one.
    const int i = static_cast<int>(List(window).indexOf(kStill));
    QVERIFY(i >= 1);
    index.SetListTop(i);
    const QString previous = List(window)[i - 1];
    const auto before = index.Snapshot();
    Choose(window, 0, screen::menu::Delete);
    QVERIFY(lib.inTrash(kStill));
    QVERIFY(!QFileInfo::exists(lib.path(kStill)));
    QVERIFY(!lib.dataLines().contains(kStill));
    QVERIFY(!List(window).contains(kStill));
    const auto after = index.Snapshot();
    QCOMPARE(after.listTop, i - 1);
    QCOMPARE(List(window)[after.listTop], previous);
    QCOMPARE(after.idMatchCount, before.idMatchCount - 1);
    QCOMPARE(after.fileTotal, before.fileTotal - 1);
    for (const std::string& pane : after.fourStillList) QVERIFY(QString::fromStdString(pane) != kStill);

    // A still of another patient, listed by a date search: only the total drops.
    QVERIFY(QMetaObject::invokeMethod(&window, [&] { window.library().SearchDate("20240615"); }));
    const auto dated = index.Snapshot();
    Choose(window, SlotOf(window, kOtherNoon), screen::menu::Delete);
    QVERIFY(lib.inTrash(kOtherNoon));
    QCOMPARE(index.Snapshot().idMatchCount, dated.idMatchCount);
    QCOMPARE(index.Snapshot().fileTotal, dated.fileTotal - 1);

    // The temporary recording cannot be deleted from a menu-less cell; the command itself refuses it.
    window.library().targetCell() = SlotOf(window, kTemporary);
    window.commands().trigger(screen::Command::DeleteCapture);
    QCOMPARE(messages.messages.last(),
             QStringLiteral("一時ファイルです。\nプログラムを終了すると、自動的に削除されます。"));
    QVERIFY(QFileInfo::exists(lib.path(kTemporary)));

    // A capture with an older six-digit name, found by its date: named whole, with its own ID.
    QVERIFY(QMetaObject::invokeMethod(&window, [&] { window.library().SearchDate("20190101"); }));
    QCOMPARE(List(window), QStringList{kLegacy});
    Choose(window, 0, screen::menu::Delete);
    QVERIFY(lib.inTrash(kLegacy));

    // Each line names the capture and its patient; no new capture, no new ID.
    QCOMPARE(lib.auditEntries(), (QStringList{Entry("delete", kStill, kNone, "00001234", "-"),
                                              Entry("delete", kOtherNoon, kNone, "00005555", "-"),
                                              Entry("delete", kLegacy, kNone, "00123456", "-")}));
    window.close();
}

void LibraryCommandsTest::deleteThatTheTrashRefusesKeepsTheFile() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();
    QVERIFY(lib.blockTrash());

    // The trash refuses the still: it stays on disk and the examiner is told; it leaves the lists anyway.
    const QByteArray still = testing_support::ReadAll(lib.path(kStill));
    Choose(window, SlotOf(window, kStill), screen::menu::Delete);
    QCOMPARE(messages.messages, QStringList{lib.path(kStill) + QStringLiteral(" can't be deleted.")});
    QCOMPARE(testing_support::ReadAll(lib.path(kStill)), still);
    QVERIFY(!lib.dataLines().contains(kStill));
    QVERIFY(!List(window).contains(kStill));

    // A capture whose file went missing behind the program's back only leaves the lists.
    QVERIFY(QFile::remove(lib.path(kDayBefore)));
    Choose(window, SlotOf(window, kDayBefore), screen::menu::Delete);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(!lib.dataLines().contains(kDayBefore));

    QCOMPARE(lib.auditEntries(), (QStringList{Entry("delete-failed", kStill, kNone, "00001234", "-"),
                                              Entry("delete-missing", kDayBefore, kNone, "00001234", "-")}));
    window.close();
}

void LibraryCommandsTest::deletingThePlayedRecordingStopsThePlayer() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();

    const int slot = SlotOf(window, kClip);
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(window, slot));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);
    QCOMPARE(QString::fromStdString(window.playback().playbackFile()), lib.path(kClip));

    Choose(window, slot, screen::menu::Delete);
    QVERIFY(!window.playback().player().running());
    QCOMPARE(window.displayMode(), screen::DisplayMode::SingleStill);
    // The view is blank, and stays blank when the lists are drawn again.
    QVERIFY(window.library().index().Snapshot().selectedCapture.empty());
    window.library().Redraw();
    auto* view = window.findChild<library::CellWidget*>(QStringLiteral("c%1").arg(screen::id::View));
    QVERIFY(view != nullptr);
    const QImage shown = view->image();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(230, 230, 230));
    QVERIFY(lib.inTrash(kClip));
    QVERIFY(!lib.dataLines().contains(kClip));
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

void LibraryCommandsTest::searchByDateThenById() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();

    // The day of the pane's still, every patient, oldest first, the temporary recording last.
    Choose(window, PaneOf(window, kStill), screen::menu::SearchByDate);
    QCOMPARE(List(window), (QStringList{kOtherMorning, kStill, kClip, kOtherNoon, kTemporary}));
    QCOMPARE(window.library().search().dateMatchCount, 5);
    QCOMPARE(window.library().index().Snapshot().listTop, 0);
    QCOMPARE(window.displayMode(), screen::DisplayMode::FourStills);

    // Patient 5555's still shown alone, then searched by its ID: 5555 becomes current.
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(window, SlotOf(window, kOtherMorning)));
    QCOMPARE(window.displayMode(), screen::DisplayMode::SingleStill);
    Choose(window, screen::kViewCell, screen::menu::SearchById);
    QCOMPARE(window.library().currentId(), 5555);
    QCOMPARE(List(window), (QStringList{kOtherNoon, kOtherMorning}));
    QCOMPARE(window.library().index().Snapshot().idMatchCount, 2);
    QCOMPARE(window.displayMode(), screen::DisplayMode::SingleStill);

    window.close();
}

void LibraryCommandsTest::shiftAndTheDateButtonAskForTheDate() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();
    const int pane = PaneOf(window, kStill);

    // With Shift the keypad opens on the capture's date; 202406 lists the whole of June.
    int offered = -1;
    QString typed = QStringLiteral("202406");
    DialogAnswerer<dialogs::CDayretr> dates([&](dialogs::CDayretr* k) {
        offered = k->EnteredDate;
        QTest::keyClick(k, Qt::Key_Delete);
        for (QChar d : typed) QTest::keyClick(k, d.toLatin1());
        ClickButton(k, "okButton");
    });
    Choose(window, pane, screen::menu::SearchByDate, Qt::ShiftModifier);
    QCOMPARE(offered, 20240615);
    QCOMPARE(List(window),
             (QStringList{kFirstOfJune, kDayBefore, kOtherMorning, kStill, kClip, kOtherNoon, kTemporary}));

    // 615 matches the 15th of June of every year.
    typed = QStringLiteral("615");
    Choose(window, pane, screen::menu::SearchByDate, Qt::ShiftModifier);
    QCOMPARE(List(window), (QStringList{kYearBefore, kOtherMorning, kStill, kClip, kOtherNoon, kTemporary}));
    QCOMPARE(window.library().search().dateMatchCount, 6);

    // The date button opens on today the first time, on the last date searched afterwards.
    typed = QStringLiteral("20190101");
    auto* dateButton = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Date));
    QVERIFY(dateButton != nullptr && dateButton->isVisible());
    QTest::mouseClick(dateButton, Qt::LeftButton);
    QCOMPARE(offered, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt());
    QCOMPARE(List(window), QStringList{kLegacy});
    QCOMPARE(window.library().search().lastSearchDate, 20190101);
    typed = QStringLiteral("2023");
    QTest::mouseClick(dateButton, Qt::LeftButton);
    QCOMPARE(offered, 20190101);
    QCOMPARE(List(window), QStringList{kYearBefore});
    QCOMPARE(dates.answered, 4);
    window.close();
}

void LibraryCommandsTest::changeOfAStillsIdStampsTheNewId() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();
    const int pane = PaneOf(window, kStill);

    int oldShown = -1, offered = -1;
    QString typed = QStringLiteral("5678");
    DialogAnswerer<dialogs::CGetID> ids([&](dialogs::CGetID* k) {
        oldShown = k->OldId;
        offered = k->NewId;
        TypeOnKeys(k, typed);
        ClickButton(k, "okButton");
    });
    Choose(window, pane, screen::menu::ChangeId);
    QCOMPARE(oldShown, 1234);
    QCOMPARE(offered, 1234);

    // The new still: the old one's picture with the new ID box, drawn here independently.
    const QString moved = QStringLiteral("2024/0000567820240615103045.jpg");
    const cv::Mat written = cv::imread(lib.path(moved).toStdString(), cv::IMREAD_COLOR);
    QVERIFY(!written.empty());
    cv::Mat expected = cv::imread(lib.path(kStill).toStdString(), cv::IMREAD_COLOR);
    cv::rectangle(expected, {0, 0}, {142, 21}, {255, 255, 255}, -1, cv::LINE_AA);
    cv::putText(expected, "ID:00005678", {1, 18}, cv::FONT_HERSHEY_SIMPLEX, 0.7, {0, 0, 0}, 1, cv::LINE_AA);
    const cv::Rect box(0, 0, 143, 22);
    QVERIFY2(cv::norm(written(box), expected(box), cv::NORM_L1) / box.area() < 12.0, "the ID box differs");
    cv::Mat stale = cv::imread(lib.path(kStill).toStdString(), cv::IMREAD_COLOR);
    QVERIFY2(cv::norm(written(box), stale(box), cv::NORM_L1) / box.area() > 3.0, "the old ID is still there");
    const cv::Rect rest(0, 40, written.cols, written.rows - 40);
    QVERIFY(cv::norm(written(rest), expected(rest), cv::NORM_L1) / rest.area() < 6.0);

    // Filed and shown in the same pane; the old still stays under 1234.
    QVERIFY(lib.dataLines().contains(moved));
    QCOMPARE(PaneOf(window, moved), pane);
    QVERIFY(QFileInfo::exists(lib.path(kStill)));
    QVERIFY(lib.dataLines().contains(kStill));
    QVERIFY(lib.auditLines().size() == 1 && lib.auditLines()[0].contains(moved));

    // The next change offers 5678. A still that cannot be read is told and nothing is written or filed.
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(testing_support::WriteAll(lib.path(kDayBefore), "not a picture"));
    typed = QStringLiteral("2222");
    Choose(window, PaneOf(window, kDayBefore), screen::menu::ChangeId);
    QCOMPARE(offered, 5678);
    QCOMPARE(ids.answered, 2);
    QCOMPARE(messages.messages, QStringList{QStringLiteral("file?")});
    const QString unread = QStringLiteral("2024/0000222220240614090000.jpg");
    QVERIFY(!QFileInfo::exists(lib.path(unread)));
    QVERIFY(!lib.dataLines().contains(unread));
    QCOMPARE(lib.auditLines().size(), 1);
    window.close();
}

void LibraryCommandsTest::overwriteOfAStillSendsTheReplacedOneToTheTrash() {
    Session session;
    QVERIFY(session.start());
    auto [lib, recorder, window] = session.parts();
    QStringList messages;
    AnswerOverwriteYes(messages);
    QString typed;
    DialogAnswerer<dialogs::CGetID> ids([&](dialogs::CGetID* k) {
        TypeOnKeys(k, typed);
        ClickButton(k, "okButton");
    });

    // Patient 5678 has a still of that second already: it goes to the trash whole, the new one takes over.
    const QString moved = QStringLiteral("2024/0000567820240615103045.jpg");
    QVERIFY(WriteStill(lib.path(moved), 200));
    const QByteArray replaced = testing_support::ReadAll(lib.path(moved));
    typed = QStringLiteral("5678");
    Choose(window, PaneOf(window, kStill), screen::menu::ChangeId);
    QCOMPARE(messages, QStringList{QStringLiteral("overwrite OK?")});
    QCOMPARE(testing_support::ReadAll(lib.trashed(moved)), replaced);
    const QByteArray written = testing_support::ReadAll(lib.path(moved));
    QVERIFY(written != replaced);
    QVERIFY(!cv::imread(lib.path(moved).toStdString(), cv::IMREAD_COLOR).empty());
    QVERIFY(QFileInfo::exists(lib.path(kStill)));

    // The still changed to its own ID is stamped afresh, a re-encoding: the original goes to the trash.
    const QByteArray original = testing_support::ReadAll(lib.path(kDayBefore));
    typed = QStringLiteral("1234");
    Choose(window, PaneOf(window, kDayBefore), screen::menu::ChangeId);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(testing_support::ReadAll(lib.trashed(kDayBefore)), original);
    QVERIFY(!cv::imread(lib.path(kDayBefore).toStdString(), cv::IMREAD_COLOR).empty());
    QVERIFY(testing_support::ReadAll(lib.path(kDayBefore)) != original);

    // A trash that cannot take the still of the new name: it is kept as it was, nothing is changed, and
    // the examiner is told with its path.
    const QString taken = QStringLiteral("2023/0000999920230615080000.jpg");
    QVERIFY(WriteStill(lib.path(taken), 120));
    const QByteArray kept = testing_support::ReadAll(lib.path(taken));
    const QStringList linesBefore = lib.dataLines();
    QVERIFY(lib.blockTrash());
    typed = QStringLiteral("9999");
    Choose(window, PaneOf(window, kYearBefore), screen::menu::ChangeId);
    QCOMPARE(messages.size(), 4);
    QCOMPARE(messages[2], QStringLiteral("overwrite OK?"));
    QCOMPARE(
        messages[3],
        lib.path(taken) + QStringLiteral(" can't be deleted.\n\nIt was kept, and the ID was not changed."));
    QCOMPARE(testing_support::ReadAll(lib.path(taken)), kept);
    QCOMPARE(lib.dataLines(), linesBefore);
    QCOMPARE(lib.partialFiles(QStringLiteral("2023")), QStringList());
    QVERIFY(PaneOf(window, kYearBefore) >= 0);

    QCOMPARE(lib.auditEntries(),
             (QStringList{Entry("replace", moved, kNone, "00005678", "-"),
                          Entry("change-id", kStill, moved, "00001234", "00005678"),
                          Entry("replace", kDayBefore, kNone, "00001234", "-"),
                          Entry("change-id", kDayBefore, kDayBefore, "00001234", "00001234")}));
    QVERIFY(recorder.messages.isEmpty());
    window.close();
}

namespace {

int DecodedFrames(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                              QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                              QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                              QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return -1;
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().toInt();
}

// Opens the recording from its slot, asks for its change to `newId` from the view's menu and waits until the
// change has ended (its copy and check run on after the menu's command returned); it ends once.
void ChangeRecording(CVistrel2Dlg& window, const QString& newId) {
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(window, SlotOf(window, kClip)));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);
    DialogAnswerer<dialogs::CGetID> ids([&](dialogs::CGetID* k) {
        TypeOnKeys(k, newId);
        ClickButton(k, "okButton");
    });
    int ends = 0;
    QObject following;
    QObject::connect(&window, &CVistrel2Dlg::idChangeEnded, &following, [&ends] { ++ends; });
    Choose(window, screen::kViewCell, screen::menu::ChangeId);
    QCOMPARE(ids.answered, 1);
    QTRY_VERIFY_WITH_TIMEOUT(ends > 0, 60000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(ends, 1);
}

}  // namespace

void LibraryCommandsTest::changeOfARecordingsIdMovesIt() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();

    const QByteArray clip = testing_support::ReadAll(lib.path(kClip));
    ChangeRecording(window, QStringLiteral("4321"));
    const QString moved = QStringLiteral("2024/0000432120240615104000.wmv");
    QVERIFY(QFileInfo::exists(lib.path(moved)));
    QCOMPARE(DecodedFrames(lib.path(moved)), kClipFrames);
    // The original goes to the trash whole: the new clip is a re-encoding, the trash the way back.
    QVERIFY(!QFileInfo::exists(lib.path(kClip)));
    QCOMPARE(testing_support::ReadAll(lib.trashed(kClip)), clip);
    QVERIFY(lib.dataLines().contains(moved));
    QVERIFY(!lib.dataLines().contains(kClip));
    // Nothing staged is left beside it.
    QCOMPARE(lib.partialFiles(QStringLiteral("2024")), QStringList());

    // The player holds the new clip at its first frame with the markers at both ends.
    QCOMPARE(QString::fromStdString(window.playback().playbackFile()), lib.path(moved));
    QVERIFY(!window.playback().player().running());
    QCOMPARE(window.playback().state().PlayPosition.load(), 0);
    QCOMPARE(window.playback().state().TrimStart.load(), 0);
    QCOMPARE(window.playback().state().TrimEnd.load(), window.layoutResult().sliderWidth);
    QVERIFY(List(window).contains(moved));
    QVERIFY(!List(window).contains(kClip));
    QCOMPARE(lib.auditEntries(), (QStringList{Entry("change-id", kClip, moved, "00001234", "00004321"),
                                              Entry("supersede", kClip, kNone, "00001234", "-")}));
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

// The copy of a changed recording is checked on a worker, not on the window's thread: the window goes on
// with its event loop meanwhile, and takes no command (F3 would leave Playback) until the change is through.
void LibraryCommandsTest::changeOfARecordingIsCheckedOffTheWindowsThread() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, release = false;
    QThread* checkThread = nullptr;
    window.SetCopyCheckStarted([&] {
        std::unique_lock lock(mutex);
        checkThread = QThread::currentThread();
        held = true;
        changed.notify_all();
        // Bounded only so that a check on the window's own thread fails this test instead of hanging it.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
    });

    bool sawTheCheckRun = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        {
            std::lock_guard lock(mutex);
            if (!held || release) return;
        }
        // The check holds on its worker while this thread runs its event loop: the program takes no input.
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr && modal->objectName() == QStringLiteral("inputBlocker"));
        QTest::keyClick(&window, Qt::Key_F3);
        QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);
        sawTheCheckRun = true;
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
    });
    probe.start(0);

    ChangeRecording(window, QStringLiteral("4321"));
    probe.stop();
    QVERIFY(sawTheCheckRun);
    QVERIFY(checkThread != nullptr);
    QVERIFY(checkThread != QCoreApplication::instance()->thread());

    // Then it was filed as ever.
    const QString moved = QStringLiteral("2024/0000432120240615104000.wmv");
    QCOMPARE(DecodedFrames(lib.path(moved)), kClipFrames);
    QVERIFY(!QFileInfo::exists(lib.path(kClip)));
    QVERIFY(lib.dataLines().contains(moved));
    QCOMPARE(QString::fromStdString(window.playback().playbackFile()), lib.path(moved));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Playback);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

void LibraryCommandsTest::overwriteOfARecordingSendsTheReplacedOneToTheTrash() {
    Session session;
    QVERIFY(session.start());
    auto [lib, recorder, window] = session.parts();
    QStringList messages;
    AnswerOverwriteYes(messages);

    // Patient 4321 already has a clip of that second: it goes to the trash, and so does the original.
    const QString moved = QStringLiteral("2024/0000432120240615104000.wmv");
    QVERIFY(WriteClip(lib.path(moved)));
    const QByteArray replaced = testing_support::ReadAll(lib.path(moved));
    const QByteArray clip = testing_support::ReadAll(lib.path(kClip));
    ChangeRecording(window, QStringLiteral("4321"));
    QCOMPARE(messages, QStringList{QStringLiteral("overwrite OK?")});
    QCOMPARE(testing_support::ReadAll(lib.trashed(moved)), replaced);
    QCOMPARE(testing_support::ReadAll(lib.trashed(kClip)), clip);
    QCOMPARE(DecodedFrames(lib.path(moved)), kClipFrames);
    QVERIFY(!QFileInfo::exists(lib.path(kClip)));
    QCOMPARE(QString::fromStdString(window.playback().playbackFile()), lib.path(moved));

    QCOMPARE(lib.auditEntries(), (QStringList{Entry("replace", moved, kNone, "00004321", "-"),
                                              Entry("change-id", kClip, moved, "00001234", "00004321"),
                                              Entry("supersede", kClip, kNone, "00001234", "-")}));
    QVERIFY(recorder.messages.isEmpty());
    window.close();
}

void LibraryCommandsTest::aRecordingTheTrashRefusesIsKept() {
    Session session;
    QVERIFY(session.start());
    auto [lib, recorder, window] = session.parts();
    QStringList messages;
    AnswerOverwriteYes(messages);
    QVERIFY(lib.blockTrash());
    const QByteArray clip = testing_support::ReadAll(lib.path(kClip));

    // The clip of the new name cannot go to the trash: it stays, the original too, and nothing is changed.
    const QString moved = QStringLiteral("2024/0000432120240615104000.wmv");
    QVERIFY(WriteClip(lib.path(moved)));
    const QByteArray existing = testing_support::ReadAll(lib.path(moved));
    const QStringList linesBefore = lib.dataLines();
    ChangeRecording(window, QStringLiteral("4321"));
    QCOMPARE(
        messages,
        (QStringList{QStringLiteral("overwrite OK?"),
                     lib.path(moved) +
                         QStringLiteral(" can't be deleted.\n\nIt was kept, and the ID was not changed.")}));
    QCOMPARE(testing_support::ReadAll(lib.path(moved)), existing);
    QCOMPARE(testing_support::ReadAll(lib.path(kClip)), clip);
    QCOMPARE(lib.dataLines(), linesBefore);
    QCOMPARE(lib.partialFiles(QStringLiteral("2024")), QStringList());
    QVERIFY(lib.auditEntries().isEmpty());

    // Nothing stands in the way, but the original cannot go to the trash: the new clip is filed, the
    // original is kept and stays listed, and the examiner is told with its path.
    QVERIFY(QFile::remove(lib.path(moved)));
    messages.clear();
    ChangeRecording(window, QStringLiteral("4321"));
    QCOMPARE(
        messages,
        QStringList{lib.path(kClip) +
                    QStringLiteral(" can't be deleted.\n\nIt was kept beside the video with the new ID.")});
    QCOMPARE(DecodedFrames(lib.path(moved)), kClipFrames);
    QCOMPARE(testing_support::ReadAll(lib.path(kClip)), clip);
    QVERIFY(lib.dataLines().contains(moved));
    QVERIFY(lib.dataLines().contains(kClip));
    QVERIFY(List(window).contains(kClip));
    QCOMPARE(QString::fromStdString(window.playback().playbackFile()), lib.path(moved));
    QCOMPARE(lib.auditEntries(), (QStringList{Entry("change-id", kClip, moved, "00001234", "00004321"),
                                              Entry("supersede-failed", kClip, kNone, "00001234", "-")}));
    QVERIFY(recorder.messages.isEmpty());
    window.close();
}

void LibraryCommandsTest::changeOfARecordingThatFailsKeepsTheOriginal() {
    Session session;
    QVERIFY(session.start());
    auto [lib, recorder, window] = session.parts();
    QStringList messages;
    AnswerOverwriteYes(messages);
    const QStringList linesBefore = lib.dataLines();
    const QByteArray clipBefore = testing_support::ReadAll(lib.path(kClip));
    const auto untouched = [&] {
        QCOMPARE(testing_support::ReadAll(lib.path(kClip)), clipBefore);
        QCOMPARE(lib.dataLines(), linesBefore);
        QVERIFY(List(window).contains(kClip));
        QCOMPARE(QString::fromStdString(window.playback().playbackFile()), lib.path(kClip));
        QVERIFY(lib.auditLines().isEmpty());
    };

    // Its own ID again: nothing to do, and the clip is not lost on the way.
    ChangeRecording(window, QStringLiteral("1234"));
    QVERIFY(messages.isEmpty());
    untouched();

    // A clip of the new name exists and may be replaced, but the copy cannot be made (something stands
    // where it is written): the existing clip, the original and its line all stay.
    const QString moved = QStringLiteral("2024/0000432120240615104000.wmv");
    QVERIFY(WriteClip(lib.path(moved)));
    const QByteArray existing = testing_support::ReadAll(lib.path(moved));
    const QString blocked =
        QString::fromStdString(storage::PartialPathFor(lib.path(moved).toStdString(), ".restamped.asf"));
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    ChangeRecording(window, QStringLiteral("4321"));
    QCOMPARE(messages.first(), QStringLiteral("overwrite OK?"));
    QCOMPARE(messages.size(), 2);  // and the failure
    QCOMPARE(testing_support::ReadAll(lib.path(moved)), existing);
    untouched();
    QVERIFY(recorder.messages.isEmpty());
    window.close();
}

void LibraryCommandsTest::referenceCategories() {
    Session session;
    QVERIFY(session.start());
    auto [lib, messages, window] = session.parts();

    // The pane's still into category 3: an exact copy under 93000000, filed.
    Choose(window, PaneOf(window, kStill), screen::menu::SetAsReference[3]);
    const QString category3 = QStringLiteral("2024/9300000020240615103045.jpg");
    QCOMPARE(testing_support::ReadAll(lib.path(category3)), testing_support::ReadAll(lib.path(kStill)));
    QCOMPARE(lib.dataLines().last(), category3);

    // A legacy still, found by the date button and shown alone, into category 0.
    DialogAnswerer<dialogs::CDayretr> dates([](dialogs::CDayretr* k) {
        QTest::keyClick(k, Qt::Key_Delete);
        for (char d : std::string("20190101")) QTest::keyClick(k, d);
        ClickButton(k, "okButton");
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::Date)), Qt::LeftButton);
    QCOMPARE(List(window), QStringList{kLegacy});
    QTest::mouseClick(&window, Qt::LeftButton, {}, Centre(window, 0));
    QCOMPARE(window.displayMode(), screen::DisplayMode::SingleStill);
    Choose(window, screen::kViewCell, screen::menu::SetAsReference[0]);
    const QString category0 = QStringLiteral("2019/9000000020190101120000.jpg");
    QVERIFY(QFileInfo::exists(lib.path(category0)));
    QCOMPARE(lib.dataLines().last(), category0);

    // The reference button: "All files" lists both, sorted, and leaves the current ID alone.
    auto* referButton = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(screen::id::SetRefer));
    QVERIFY(referButton != nullptr && referButton->isVisible());
    const QStringList shown = AnswerPopup([&] { QTest::mouseClick(referButton, Qt::LeftButton); },
                                          [](QMenu* m) { ClickPopupItem(m, screen::menu::AllReferences); });
    QCOMPARE(shown.size(), 12);
    QCOMPARE(shown.last(), QStringLiteral("All files"));
    QCOMPARE(shown[3], QString::fromStdString(window.state().settings.Get(storage::kRef0Text + 3)));
    QCOMPARE(List(window), (QStringList{category0, category3}));
    QCOMPARE(window.library().index().Snapshot().idMatchCount, 2);
    QCOMPARE(window.library().currentId(), 1234);

    // Category 3 becomes the current ID.
    AnswerPopup([&] { QTest::mouseClick(referButton, Qt::LeftButton); },
                [](QMenu* m) { ClickPopupItem(m, screen::menu::ShowReference[3]); });
    QCOMPARE(window.library().currentId(), 93000000);
    QCOMPARE(List(window), QStringList{category3});

    const QStringList audit = lib.auditLines();
    QCOMPARE(audit.size(), 2);
    QVERIFY(audit[0].contains(QStringLiteral("reference")) && audit[0].contains(category3));
    QVERIFY(audit[1].contains(category0));
    QVERIFY(messages.messages.isEmpty());
    window.close();
}

VISTREL_QTEST_MAIN(LibraryCommandsTest)
#include "test_library_commands.moc"
