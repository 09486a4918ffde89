// The about box: opened modally, titled, showing the application icon and a credit line, closed by OK.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "dialogs/about_dialog.h"
#include "runner/qtest_main.h"

using dialogs::CAboutDlg;

class TestAboutDialog : public QObject {
    Q_OBJECT

private slots:
    // The widgets are looked up by object name, so renaming one in the dialog breaks this test.
    // The icon's centre must lie in the upper left quarter.
    void opensWithTitleIconAndCredit() {
        CAboutDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vistrel　：　 静止画・動画キャプチャーソフト"));
        const auto* icon = dialog.findChild<QLabel*>(QStringLiteral("iconLabel"));
        QVERIFY(icon);
        QVERIFY2(!icon->pixmap().isNull(), "application icon :/bitmaps/128.png is missing");
        QVERIFY(icon->geometry().center().x() < dialog.width() / 2);
        QVERIFY(icon->geometry().center().y() < dialog.height() / 2);
        const auto* credit = dialog.findChild<QLabel*>(QStringLiteral("creditLabel"));
        QVERIFY(credit);
        QVERIFY(!credit->text().isEmpty());
        QVERIFY(credit->isVisible());
    }

    // Both rows must lead to the same accepted result; they differ just in how OK is reached.
    void okClosesTheModalRun_data() {
        QTest::addColumn<bool>("useEnter");
        QTest::newRow("clicking OK") << false;
        QTest::newRow("Enter activates the default OK button") << true;
    }
    void okClosesTheModalRun() {
        QFETCH(bool, useEnter);
        CAboutDlg dialog;
        bool sawTitle = false;
        // exec() blocks, so the closing action is queued beforehand and runs once the dialog's own
        // event loop has started.
        QTimer::singleShot(0, &dialog, [&] {
            sawTitle = dialog.isVisible() && dialog.windowTitle().startsWith(QStringLiteral("Vistrel"));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
            // Rejecting ends the loop when the button is missing; the test then fails on the
            // result instead of hanging in exec().
            if (!ok) {
                dialog.reject();
                return;
            }
            // Return is sent to the dialog, not the button, so it works through the default
            // button.
            if (useEnter)
                QTest::keyClick(&dialog, Qt::Key_Return);
            else
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The title was noted while the dialog was open and is checked here, after the loop has
        // ended.
        QVERIFY(sawTitle);
        QVERIFY(!dialog.isVisible());
    }
};

VISTREL_QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
