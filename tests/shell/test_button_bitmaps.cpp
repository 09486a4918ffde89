// The pictures the window's buttons draw at one pixel a point are the committed bitmaps (resources/bitmaps,
// written by vistrel_draw_artwork from the same drawing): a button shows the same picture on every screen.
#include <cmath>

#include <QImage>
#include <QTest>

#include "button_art.h"
#include "runner/qtest_main.h"

class ButtonBitmapsTest : public QObject {
    Q_OBJECT

private slots:
    void theDrawingAtOneIsTheBitmap() {
        for (int bitmap : {129, 132, 134, 138, 143, 144, 148, 150, 152, 153, 157, 160, 161, 167, 169}) {
            const QImage committed =
                QImage(QStringLiteral(":/bitmaps/%1.png").arg(bitmap)).convertToFormat(QImage::Format_ARGB32);
            const QImage drawn =
                artwork::DrawButtonPicture(bitmap, 1.0).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!committed.isNull());
            QCOMPARE(drawn.size(), committed.size());
            int largest = 0;
            for (int row = 0; row < drawn.height(); ++row) {
                const uchar* p = drawn.constScanLine(row);
                const uchar* q = committed.constScanLine(row);
                for (int i = 0; i < drawn.width() * 4; ++i)
                    largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
            }
            QVERIFY2(largest == 0,
                     qPrintable(QStringLiteral("bitmap %1 differs by %2").arg(bitmap).arg(largest)));
        }
        QVERIFY(artwork::DrawButtonPicture(130).isNull());  // the digit strip is no button
    }
};

VISTREL_QTEST_MAIN(ButtonBitmapsTest)
#include "test_button_bitmaps.moc"
