// The picture buttons of the real main window on a screen of twice the pixels (QT_SCALE_FACTOR=2, set by
// CTest for this test): each button's icon is drawn at the screen's device pixel ratio, twice the pixels of
// its bitmap each way, and is the picture drawn again, not the bitmap enlarged.
#include <cmath>

#include <QPushButton>
#include <QTest>

#include "button_art.h"
#include "dialogs/keypad_get_new_id.h"
#include "runner/qtest_main.h"
#include "screen/mode_table.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

using testing_support::KeypadAnswerer;
using testing_support::MessageRecorder;
using testing_support::PatternCamera;
using testing_support::TempHome;
using testing_support::TypeThenPress;

namespace {

// The largest difference of one colour channel between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const uchar*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const uchar*>(y.constScanLine(row));
        for (int i = 0; i < x.width() * 4; ++i) largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

}  // namespace

class ButtonArtTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsAreDrawnAtTheScreensPixelRatio_data() {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("bitmap");
        QTest::newRow("menu") << screen::id::Menu << 157;
        QTest::newRow("exit") << screen::id::Exit << 160;
        QTest::newRow("date") << screen::id::Date << 143;
        QTest::newRow("set ID") << screen::id::SetId << 132;
    }

    void buttonsAreDrawnAtTheScreensPixelRatio() {
        QFETCH(int, control);
        QFETCH(int, bitmap);
        TempHome home;
        MessageRecorder messages;
        KeypadAnswerer keypad(TypeThenPress({}, "cancelButton"));
        CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
        QVERIFY(testing_support::StartPastKeypad(window, keypad));

        auto* button = window.findChild<QPushButton*>(QStringLiteral("c%1").arg(control));
        QVERIFY(button != nullptr && button->isVisible());
        QCOMPARE(button->devicePixelRatio(), 2.0);
        const QImage committed(QStringLiteral(":/bitmaps/%1.png").arg(bitmap));
        QVERIFY(!committed.isNull());
        QCOMPARE(button->iconSize(), committed.size());

        // What the button paints: its icon at its icon size on its screen.
        const QPixmap shown = button->icon().pixmap(button->iconSize(), button->devicePixelRatio());
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QCOMPARE(shown.size(), committed.size() * 2);
        QCOMPARE(shown.deviceIndependentSize().toSize(), committed.size());
        // The picture drawn at two pixels a point, not the bitmap enlarged: equal to the drawing, and unlike
        // the bitmap scaled up.
        const QImage drawn = artwork::DrawButtonPicture(bitmap, 2.0);
        QCOMPARE(drawn.size(), shown.size());
        QCOMPARE(LargestDifference(shown.toImage(), drawn), 0);
        const QImage enlarged =
            committed.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(LargestDifference(shown.toImage(), enlarged) > 40);
        window.close();
        QVERIFY(messages.messages.isEmpty());
    }

    // The start-up keypad's red start button, shown smaller than its picture: still drawn, not enlarged.
    void theKeypadsStartButtonIsDrawnAtTheScreensPixelRatio() {
        TempHome home;
        MessageRecorder messages;
        QPixmap shown;
        qreal ratio = 0;
        KeypadAnswerer keypad([&](dialogs::CGetNewID* dialog) {
            auto* start = dialog->findChild<QPushButton*>(QStringLiteral("startCaptureButton"));
            if (start != nullptr) {
                ratio = start->devicePixelRatio();
                shown = start->icon().pixmap(QSize(140, 90), ratio);
            }
            testing_support::ClickButton(dialog, "cancelButton");
        });
        CVistrel2Dlg window(PatternCamera(), home.dataFolder().toStdString());
        QVERIFY(testing_support::StartPastKeypad(window, keypad));
        QCOMPARE(ratio, 2.0);
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QCOMPARE(shown.size(), QSize(280, 180));
        QCOMPARE(LargestDifference(shown.toImage(), artwork::DrawButtonPicture(129, 2.0)), 0);
        window.close();
        QVERIFY(messages.messages.isEmpty());
    }
};

VISTREL_QTEST_MAIN(ButtonArtTest)
#include "test_button_art.moc"
