// The worklist beside the start keypad on the real main window, against DCMTK's wlmscpfs on loopback.
#include <csignal>

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "library/cell_widget.h"
#include "platform/termination_signals.h"
#include "runner/qtest_main.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "storage/settings.h"
#include "worklist/examination_record.h"
#include "worklist/worklist_servers.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::PatternCamera;
using testing_support::TempHome;

class WorklistWindowTest : public QObject {
    Q_OBJECT
private slots:
    void choosingAPatientStartsLiveUnderItsIdWithTheName();
    void worklistDownLeavesTypingWorkingAndSaysWhy();
    void noWorklistSettingShowsNoList();
    void aSilentWorklistNeverHoldsTheKeypadAndSigtermEndsInOrder();
};

namespace {

// A configuration with the worklist at the port (none when port is 0).
void WriteConfig(const TempHome& home, std::uint16_t port) {
    storage::Settings settings;
    if (port != 0) {
        settings.Set(storage::kWorklistAeTitle, "WORKLIST");
        settings.Set(storage::kWorklistHost, "127.0.0.1");
        settings.Set(storage::kWorklistPort, std::to_string(port));
    }
    QVERIFY(storage::SaveSettings(home.dataFolder().toStdString() + "Vistrel_config.ini", settings));
}

QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int k = 0; k < list->count(); ++k) rows << list->item(k)->text();
    return rows;
}

QString ShownName(CVistrel2Dlg& window) {
    auto* label = window.findChild<QLabel*>(QStringLiteral("patientName"));
    return label != nullptr && label->isVisible() ? label->text() : QStringLiteral("(no label)");
}

}  // namespace

void WorklistWindowTest::choosingAPatientStartsLiveUnderItsIdWithTheName() {
    WlmScpFs server(TodaysPatients());
    QVERIFY2(server.Start(), server.log().c_str());
    TempHome home;
    MessageRecorder messages;
    WriteConfig(home, server.port());
    QStringList rowsSeen;
    bool disabledRowsSeen = false;
    KeypadAnswerer keypad([&](dialogs::CGetNewID* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("worklistList"));
        QVERIFY(list != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 5, 20000);
        rowsSeen = Rows(list);
        // The ID with letters and the ten-digit ID are listed, but cannot be chosen.
        for (int k = 0; k < list->count(); ++k)
            if (rowsSeen[k].contains(QStringLiteral("AB123456")) ||
                rowsSeen[k].contains(QStringLiteral("1234567890")))
                disabledRowsSeen = disabledRowsSeen || !(list->item(k)->flags() & Qt::ItemIsEnabled);
        // A real click on the Japanese patient's row, then Start capture.
        QListWidgetItem* yamada = list->findItems(QStringLiteral("00012345"), Qt::MatchContains).value(0);
        QVERIFY(yamada != nullptr);
        const QRect row = list->visualItemRect(yamada);
        QVERIFY(row.height() >= 48);  // a fingertip's height
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(dialog->EnteredId, 12345);
        testing_support::ClickButton(dialog, "startCaptureButton");
    });
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QVERIFY(window.displayMode() == screen::DisplayMode::Live);
    QCOMPARE(window.library().currentId(), 12345);
    QVERIFY(disabledRowsSeen);
    QVERIFY(rowsSeen.join('|').contains(QStringLiteral("Yamada Tarou (山田 太郎 / やまだ たろう)")));
    QVERIFY(rowsSeen.join('|').contains(QStringLiteral("Müller Jürgen")));
    QVERIFY(rowsSeen.join('|').contains(QStringLiteral("Παπαδόπουλος Νίκος")));
    QTRY_COMPARE(ShownName(window), QStringLiteral("Yamada Tarou (山田 太郎 / やまだ たろう)"));

    // The examination's record, read back independently of the window.
    const QString record = QString::fromUtf8(testing_support::ReadAll(QString::fromStdString(
        worklist::ExaminationFile(home.dataFolder().toStdString(), 12345, worklist::TodayDicomDate()))));
    QVERIFY(record.contains(QStringLiteral("accession number: ACC-1\n")));
    QVERIFY(record.contains(QStringLiteral("study instance uid: 1.2.826.0.1.3680043.10.999.11\n")));
    QVERIFY(messages.messages.isEmpty());
    window.CancelCommand();
}

void WorklistWindowTest::worklistDownLeavesTypingWorkingAndSaysWhy() {
    TempHome home;
    MessageRecorder messages;
    WriteConfig(home, FreePort());
    QString notice;
    KeypadAnswerer keypad([&](dialogs::CGetNewID* dialog) {
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("worklistNotice"));
        QVERIFY(label != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(QStringLiteral("worklist not reachable")), 20000);
        notice = label->text();
        for (QChar digit : QStringLiteral("4321")) QTest::keyClick(dialog, digit.toLatin1());
        testing_support::ClickButton(dialog, "startCaptureButton");
    });
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QVERIFY(window.displayMode() == screen::DisplayMode::Live);
    QCOMPARE(window.library().currentId(), 4321);
    QVERIFY2(notice.contains(QStringLiteral("refused")), qPrintable(notice));
    // A typed ID has no worklist name.
    QTRY_COMPARE(ShownName(window), QStringLiteral("—"));
    window.CancelCommand();
}

void WorklistWindowTest::noWorklistSettingShowsNoList() {
    TempHome home;
    MessageRecorder messages;
    WriteConfig(home, 0);
    bool listSeen = true;
    QSize keypadSize;
    KeypadAnswerer keypad([&](dialogs::CGetNewID* dialog) {
        listSeen = dialog->findChild<QListWidget*>(QStringLiteral("worklistList")) != nullptr;
        keypadSize = dialog->size();
        for (QChar digit : QStringLiteral("4321")) QTest::keyClick(dialog, digit.toLatin1());
        testing_support::ClickButton(dialog, "startCaptureButton");
    });
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QVERIFY(!listSeen);
    QCOMPARE(keypadSize, dialogs::ClientSizeOfWindow(378, 512));
    QCOMPARE(ShownName(window), QStringLiteral("(no label)"));
    QCOMPARE(window.library().currentId(), 4321);
    window.CancelCommand();
}

// A worklist that takes the connection and never answers: the keypad takes typing while the question is
// still open, and SIGTERM with the keypad open ends the window in order, the question broken off.
void WorklistWindowTest::aSilentWorklistNeverHoldsTheKeypadAndSigtermEndsInOrder() {
    SilentListener silent;
    QVERIFY(silent.port() != 0);
    TempHome home;
    MessageRecorder messages;
    WriteConfig(home, silent.port());
    QString noticeWhileTyping;
    int typed = -1;
    KeypadAnswerer keypad([&](dialogs::CGetNewID* dialog) {
        for (QChar digit : QStringLiteral("777")) QTest::keyClick(dialog, digit.toLatin1());
        typed = dialog->EnteredId;
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("worklistNotice"));
        QVERIFY(label != nullptr);
        noticeWhileTyping = label->text();
        // The signal arrives while the keypad is open, as from the session ending.
        ::raise(SIGTERM);
    });
    CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
    platform::TerminationSignals termination([&window] { window.TerminationRequested(); });
    QVERIFY(testing_support::StartPastKeypad(window, keypad));
    QCOMPARE(typed, 777);
    // The association is still being waited for: the keypad was up and typed on before any answer.
    QCOMPARE(noticeWhileTyping, QStringLiteral("asking the worklist…"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!window.examination().state().CaptureThread.load());
    // The settings were written on the way out, the worklist's lines with them.
    QVERIFY(testing_support::ReadAll(home.dataFolder() + QStringLiteral("Vistrel_config.ini"))
                .contains("Worklist host:127.0.0.1\n"));
}

VISTREL_QTEST_MAIN(WorklistWindowTest)
#include "test_worklist_window.moc"
