// The button pictures as the main window and the keypad load them: embedded, fitting inside their
// buttons, not empty, and the two deinterlace pairs telling the ticked choice from the other.

#include <QImage>
#include <QtTest>

#include "runner/qtest_main.h"

// Qt Test runs each slot once per row of the slot with the same name plus _data, and QFETCH reads
// the row's values by column name. A new picture therefore needs only a new row, and its text is
// what a failure prints.
class TestBitmaps : public QObject {
    Q_OBJECT

private slots:
    void picturesFitTheirButtons_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("button");
        const QSize column(82, 80);
        QTest::newRow("134 stop") << 134 << column;
        QTest::newRow("152 stopDisp") << 152 << column;
        QTest::newRow("150 record") << 150 << column;
        QTest::newRow("143 date") << 143 << column;
        QTest::newRow("138 setrefer") << 138 << column;
        QTest::newRow("144 backup") << 144 << column;
        QTest::newRow("157 menu") << 157 << column;
        QTest::newRow("160 exit") << 160 << QSize(82, 60);
        QTest::newRow("132 setid") << 132 << QSize(82, 58);
        QTest::newRow("148 stillcap") << 148 << QSize(55, 76);
        QTest::newRow("153 deinter.off without tick") << 153 << QSize(55, 55);
        QTest::newRow("169 deinter.off with tick") << 169 << QSize(55, 55);
        QTest::newRow("167 deinterlace with tick") << 167 << QSize(55, 55);
        QTest::newRow("161 deinterlace without tick") << 161 << QSize(55, 55);
        QTest::newRow("129 keypad start button") << 129 << QSize(140, 90);
        QTest::newRow("128 application icon") << 128 << QSize(64, 64);
    }
    void picturesFitTheirButtons() {
        QFETCH(int, id);
        QFETCH(QSize, button);
        // An id of 134 becomes ":/bitmaps/134.png". A resource that is absent gives a null image
        // of size 0 by 0, so this is tested before any size is compared.
        const QImage image(QStringLiteral(":/bitmaps/%1.png").arg(id));
        QVERIFY2(!image.isNull(), "picture is not embedded");
        QVERIFY(image.width() <= button.width() && image.height() <= button.height());
        // The lower bound catches a picture that is far too small for its button. Multiplying
        // before dividing matters, as 3 / 4 alone is 0 in integers: 82 by 80 gives at least 61 by
        // 60, so widths 61 to 82 and heights 60 to 80 pass.
        QVERIFY(image.width() >= button.width() * 3 / 4 && image.height() >= button.height() * 3 / 4);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        // More than an eighth of the pixels must be over half opaque. A full 82 by 80 picture has
        // 6560 pixels and so needs at least 821.
        QVERIFY2(opaque > image.width() * image.height() / 8, "picture is nearly empty");
    }

    // Same picture apart from the tick: the pair must differ, and only the ticked one carries the green.
    void deinterlacePairsShowTheTick_data() {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<int>("unticked");
        QTest::newRow("deinter.off: 169 ticked, 153 not") << 169 << 153;
        QTest::newRow("deinterlace: 167 ticked, 161 not") << 167 << 161;
    }
    void deinterlacePairsShowTheTick() {
        QFETCH(int, ticked);
        QFETCH(int, unticked);
        const auto greenPixels = [](int id) {
            const QImage image(QStringLiteral(":/bitmaps/%1.png").arg(id));
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    // Green must lead both red and blue by more than 40, so greys and white, with
                    // equal channels, never count: (60, 101, 60) does, (60, 100, 60) does not. The
                    // alpha limit leaves out faint edge pixels.
                    n += (qAlpha(c) > 200 && qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40) ? 1 : 0;
                }
            return n;
        };
        QVERIFY(greenPixels(ticked) > 10);
        // A picture that failed to load would also count 0 here. Its presence is proved by
        // picturesFitTheirButtons, which has rows for all four ids, so a pair added here needs its
        // rows there too.
        QCOMPARE(greenPixels(unticked), 0);
    }

    void offAndOnPicturesDiffer() {
        // Compares across the pairs, unticked with unticked and then ticked with ticked. This
        // catches one picture stored under both ids, which the green count cannot tell.
        QVERIFY(QImage(QStringLiteral(":/bitmaps/153.png")) != QImage(QStringLiteral(":/bitmaps/161.png")));
        QVERIFY(QImage(QStringLiteral(":/bitmaps/169.png")) != QImage(QStringLiteral(":/bitmaps/167.png")));
    }
};

VISTREL_QTEST_MAIN(TestBitmaps)
#include "test_bitmaps.moc"
