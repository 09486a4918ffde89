/*
 * Draws time texts into a CellWidget and checks the result pixel by pixel against the digit strip,
 * the picture that holds the glyph cells. Characters stand 18 pixels apart from the left edge, so
 * character i is expected at x = 18 * i, and MediumGlyphCell tells which part of the strip belongs
 * there. Most checks read the widget's image directly without showing it; the last test shows the
 * widget and grabs it, to prove that the drawing also reaches the screen side. Data-driven tests
 * take their rows from the function of the same name ending in _data.
 */
#include <string>

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QtTest>

#include "library/cell_widget.h"
#include "platform/digit_cells.h"
#include "platform/digit_strip.h"
#include "playback/time_strip.h"
#include "runner/qtest_main.h"

using playback::DrawLiveTimeStrip;
using playback::DrawPlaybackTimeStrip;
using playback::DrawTimeStripText;

namespace {

// First pixel where the strip's region differs from the digit strip's cell, or an empty string.
QString GlyphMismatch(const QImage& canvas, QPoint at, platform::GlyphCell cell) {
    // QImage::pixel returns an ARGB value whatever the image's format is, so canvas and strip can
    // be compared even if they store pixels differently.
    const QImage strip = platform::DigitStrip().toImage();
    for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x)
            if (canvas.pixel(at.x() + x, at.y() + y) != strip.pixel(cell.x + x, cell.y + y))
                return QStringLiteral("pixel (%1, %2) of the glyph at x %3").arg(x).arg(y).arg(at.x());
    // The empty string means a match; callers test it with isEmpty() and otherwise print the text
    // as the reason for the failure.
    return {};
}

// Compares the pictures in two cells, not their coordinates, so two cells at different places with
// equal pixels count as the same.
bool SameCell(platform::GlyphCell a, platform::GlyphCell b) {
    const QImage strip = platform::DigitStrip().toImage();
    return strip.copy(a.x, a.y, a.w, a.h) == strip.copy(b.x, b.y, b.w, b.h);
}

}  // namespace

class TestTimeStrip : public QObject {
    Q_OBJECT

private slots:
    void glyphsMatchTheStrip_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<int>("frameRate");
        QTest::addColumn<QString>("text");
        // 900 / 30 = 30 seconds and 2700 / 30 = 90 seconds, hence 00:30/01:30. The row with rate 0
        // must give the same text.
        QTest::newRow("a 1:30 clip paused at frame 900") << 900 << 2700 << 30 << "00:30/01:30";
        QTest::newRow("the start of a 5-second clip") << 0 << 150 << 30 << "00:00/00:05";
        QTest::newRow("a damaged frame rate reads as 30") << 900 << 2700 << 0 << "00:30/01:30";
    }

    void glyphsMatchTheStrip() {
        QFETCH(int, position);
        QFETCH(int, frameCount);
        QFETCH(int, frameRate);
        QFETCH(QString, text);

        library::CellWidget strip(nullptr, false);
        // Eleven characters of 18 pixels take 198 of the 672, and the glyphs are less than 30
        // high, which leaves plain ground to the right and below for the last two checks.
        strip.resize(672, 30);
        DrawPlaybackTimeStrip(strip, position, frameCount, frameRate);
        const QImage canvas = strip.image();
        const std::string expected = text.toStdString();
        for (int i = 0; i < int(expected.size()); ++i) {
            const QString mismatch =
                GlyphMismatch(canvas, QPoint(18 * i, 0), platform::MediumGlyphCell(expected[i]));
            QVERIFY2(mismatch.isEmpty(),
                     qPrintable(QStringLiteral("'%1': %2").arg(expected[i]).arg(mismatch)));
        }
        // Right of the text and below the glyph row: the face colour.
        const QRgb face = strip.palette().color(QPalette::Button).rgb();
        // For an 11-character text this samples x = 203, five pixels past the last glyph.
        QCOMPARE(canvas.pixel(18 * int(expected.size()) + 5, 10), face);
        QCOMPARE(canvas.pixel(5, 25), face);
    }

    void everyMediumGlyphHasItsOwnCell() {
        // '.', '-' and '/' have cells of their own; any other character shows the blank cell.
        QVERIFY(!SameCell(platform::MediumGlyphCell('3'), platform::MediumGlyphCell('8')));
        // 'x' falls back to the blank cell, so this proves that '/' has a visible glyph and not
        // the blank one.
        QVERIFY(!SameCell(platform::MediumGlyphCell('/'), platform::MediumGlyphCell('x')));

        library::CellWidget strip(nullptr, false);
        strip.resize(300, 30);
        // Mixes digits, the special characters, a space and the unsupported 'x', which stands at
        // index 5.
        const std::string text = "1.-/:x 9";
        DrawTimeStripText(strip, text);
        for (int i = 0; i < int(text.size()); ++i) {
            const QString mismatch =
                GlyphMismatch(strip.image(), QPoint(18 * i, 0), platform::MediumGlyphCell(text[i]));
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
        // The loop above takes its cells from the same function the drawing may use, so a wrong
        // blank cell could pass there. This check names the blank cell's rectangle outright for
        // the 'x'.
        QVERIFY(
            GlyphMismatch(strip.image(), QPoint(18 * 5, 0), platform::GlyphCell{409, 46, 18, 21}).isEmpty());
    }

    void shorterTextClearsTheOldOne() {
        library::CellWidget strip(nullptr, false);
        strip.resize(400, 30);
        // Thirteen characters reach to x = 234, while the next text has five and ends at x = 90.
        // Columns 90 to 233 would still show old glyphs if the second call did not clear them.
        DrawTimeStripText(strip, "100:00/100:00");
        DrawTimeStripText(strip, "00:01");
        const QRgb face = strip.palette().color(QPalette::Button).rgb();
        for (int x = 18 * 5; x < 18 * 13; ++x)
            for (int y = 0; y < 21; ++y) QCOMPARE(strip.image().pixel(x, y), face);
    }

    void liveDotBlinks_data() {
        QTest::addColumn<qint64>("millis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("dot");
        // The dot follows the whole second: odd is red, even is pale. 61999 ms is still second 61
        // and red; one millisecond later second 62 turns it pale.
        QTest::newRow("second 0: pale") << qint64(400) << "00:00" << QColor(240, 240, 240);
        QTest::newRow("second 1: red") << qint64(1000) << "00:01" << QColor(255, 0, 0);
        QTest::newRow("second 61: red") << qint64(61999) << "01:01" << QColor(255, 0, 0);
        QTest::newRow("second 62: pale") << qint64(62000) << "01:02" << QColor(240, 240, 240);
    }

    void liveDotBlinks() {
        QFETCH(qint64, millis);
        QFETCH(QString, text);
        QFETCH(QColor, dot);

        library::CellWidget strip(nullptr, false);
        strip.resize(672, 30);
        // Start from a red dot so a pale one has to be painted, not left over.
        DrawLiveTimeStrip(strip, 1000, 672);
        DrawLiveTimeStrip(strip, millis, 672);
        const QImage canvas = strip.image();
        // The dot's middle column, 336 - 13 = 323. The samples at 317 and 329 lie inside the dot,
        // and the one at 314 lies outside it.
        const int m = 672 / 2 - 13;
        QCOMPARE(canvas.pixel(m, 12), dot.rgb());
        QCOMPARE(canvas.pixel(m - 6, 12), dot.rgb());
        QCOMPARE(canvas.pixel(m + 6, 12), dot.rgb());
        QCOMPARE(canvas.pixel(m, 6), dot.rgb());
        // Outside its 14 x 14 box the ground shows.
        const QRgb face = strip.palette().color(QPalette::Button).rgb();
        QCOMPARE(canvas.pixel(m - 9, 12), face);
        QCOMPARE(canvas.pixel(m, 21), face);
        const std::string expected = text.toStdString();
        for (int i = 0; i < int(expected.size()); ++i)
            QVERIFY(
                GlyphMismatch(canvas, QPoint(18 * i, 0), platform::MediumGlyphCell(expected[i])).isEmpty());
    }

    void drawingShowsOnTheWidget() {
        library::CellWidget strip(nullptr, false);
        strip.resize(672, 30);
        strip.show();
        // The window must be on screen before the drawing, so that the test covers an update of a
        // visible widget.
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        DrawLiveTimeStrip(strip, 1000, 672);
        // grab() renders the widget through its own painting, unlike image(), so this fails if the
        // canvas is changed but never painted. The comparison is retried for a while before it
        // gives up.
        QTRY_COMPARE(strip.grab().toImage().pixel(672 / 2 - 13, 12), QColor(255, 0, 0).rgb());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
VISTREL_QTEST_MAIN(TestTimeStrip)
#include "test_time_strip.moc"
