// The digit strip as the keypads, counters, ID readout and time strip read it: embedded in the program,
// the right size, every glyph where its cell is, blank cells blank, and glyph texts drawn side by side.

#include <array>
#include <climits>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include "platform/digit_strip.h"
#include "runner/qtest_main.h"

using platform::GlyphCell;
using platform::GlyphSize;

Q_DECLARE_METATYPE(GlyphCell)
Q_DECLARE_METATYPE(GlyphSize)

namespace {

constexpr int kDark = 128;  // grey level below which a pixel is ink

QImage Strip() {
    return platform::DigitStrip().toImage().convertToFormat(QImage::Format_Grayscale8);
}

bool IsInk(const QImage& gray, int x, int y) {
    return qGray(gray.pixel(x, y)) < kDark;
}

int InkIn(const QImage& gray, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += IsInk(gray, x, y) ? 1 : 0;
    return n;
}

QRect Rect(const GlyphCell& c) {
    return QRect(c.x, c.y, c.w, c.h);
}

// Crops an image to its ink and scales it to a fixed grid, so glyphs of any size can be compared.
QImage Normalised(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QRect ink;
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            if (IsInk(gray, x, y)) ink = ink.united(QRect(x, y, 1, 1));
    if (ink.isEmpty()) return QImage();
    return gray.copy(ink).scaled(20, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int Distance(const QImage& a, const QImage& b) {
    int sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) sum += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum;
}

// A large rendering of the digit in the program's font: what a reader expects the cell to show.
QImage ReferenceDigit(int d) {
    QImage image(160, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(120);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(d));
    p.end();
    return Normalised(image);
}

// Every glyph cell the program reads, named for the failure message.
struct NamedCell {
    std::string name;
    GlyphCell cell;
};

std::vector<NamedCell> GlyphCells() {
    std::vector<NamedCell> cells;
    for (char c = '0'; c <= '9'; ++c) {
        cells.push_back({std::string("large ") + c, platform::LargeDigitCell(c - '0')});
        cells.push_back({std::string("small ") + c, platform::SmallGlyphCell(c)});
        cells.push_back({std::string("ID readout ") + c, platform::SmallIdGlyphCell(c)});
        cells.push_back({std::string("medium ") + c, platform::MediumGlyphCell(c)});
    }
    cells.push_back({"large question mark", platform::QuestionCell()});
    for (char c : std::string(".:-")) {
        cells.push_back({std::string("small ") + c, platform::SmallGlyphCell(c)});
        cells.push_back({std::string("medium ") + c, platform::MediumGlyphCell(c)});
    }
    cells.push_back({"medium /", platform::MediumGlyphCell('/')});
    cells.push_back({"camera", platform::CameraCell()});
    return cells;
}

}  // namespace

class TestDigitStrip : public QObject {
    Q_OBJECT

private slots:
    void stripIsEmbeddedAtItsSize() {
        const QPixmap& strip = platform::DigitStrip();
        QVERIFY2(!strip.isNull(), ":/bitmaps/130.png is not in the program");
        QCOMPARE(strip.size(), QSize(platform::kDigitStripWidth, platform::kDigitStripHeight));
        QCOMPARE(strip.size(), QSize(429, 71));
        QCOMPARE(QImage(QStringLiteral(":/bitmaps/130.png")).depth() >= 24, true);
    }

    void glyphCellsHoldInk_data() {
        QTest::addColumn<GlyphCell>("cell");
        for (const NamedCell& c : GlyphCells()) QTest::newRow(c.name.c_str()) << c.cell;
    }
    void glyphCellsHoldInk() {
        QFETCH(GlyphCell, cell);
        QVERIFY2(InkIn(Strip(), Rect(cell)) >= 4, "no glyph in this cell");
    }

    void blankCellsAreWhite_data() {
        QTest::addColumn<GlyphCell>("cell");
        QTest::newRow("large blank of the keypad displays") << platform::LargeBlankCell();
        QTest::newRow("small blank (130, 46)") << platform::SmallGlyphCell(' ');
        QTest::newRow("ID readout blank (131, 47)") << platform::SmallIdGlyphCell(' ');
        QTest::newRow("medium blank for any other character") << platform::MediumGlyphCell('x');
        QTest::newRow("large text blank") << platform::GlyphCellFor(GlyphSize::Large, ' ');
    }
    void blankCellsAreWhite() {
        QFETCH(GlyphCell, cell);
        QCOMPARE(InkIn(Strip(), Rect(cell)), 0);
    }

    // A glyph drawn across a cell edge shows ink in the cell's outer columns; a glyph that fits its cell
    // leaves them white.
    void glyphsKeepOffTheirCellEdges_data() { glyphCellsHoldInk_data(); }
    void glyphsKeepOffTheirCellEdges() {
        QFETCH(GlyphCell, cell);
        const QImage strip = Strip();
        QCOMPARE(InkIn(strip, QRect(cell.x, cell.y, 1, cell.h)), 0);
        QCOMPARE(InkIn(strip, QRect(cell.x + cell.w - 1, cell.y, 1, cell.h)), 0);
        QCOMPARE(InkIn(strip, QRect(cell.x, cell.y, cell.w, 1)), 0);
        QCOMPARE(InkIn(strip, QRect(cell.x, cell.y + cell.h - 1, cell.w, 1)), 0);
    }

    // The counters read a small glyph at (x, 46), the ID readout at (x + 1, 47): both must show all of it.
    void smallGlyphsReadWholeFromBothRows_data() {
        QTest::addColumn<char>("glyph");
        for (char c : std::string("0123456789.:-")) QTest::newRow(std::string(1, c).c_str()) << c;
    }
    void smallGlyphsReadWholeFromBothRows() {
        QFETCH(char, glyph);
        const QImage strip = Strip();
        const QRect counter = Rect(platform::SmallGlyphCell(glyph));
        const QRect readout = Rect(platform::SmallIdGlyphCell(glyph));
        QCOMPARE(readout.topLeft(), counter.topLeft() + QPoint(1, 1));
        const int whole = InkIn(strip, counter.united(readout));
        QVERIFY(whole > 0);
        QCOMPARE(InkIn(strip, counter), whole);
        QCOMPARE(InkIn(strip, readout), whole);
    }

    // The question mark's cell (355) starts inside the large blank's (330 .. 362).
    void questionMarkLeavesTheLargeBlankWhite() {
        const GlyphCell blank = platform::LargeBlankCell();
        const GlyphCell question = platform::QuestionCell();
        QVERIFY(question.x < blank.x + blank.w);
        const QRect own(blank.x + blank.w, question.y, question.x + question.w - blank.x - blank.w,
                        question.h);
        QVERIFY(InkIn(Strip(), own) > 20);
        QCOMPARE(InkIn(Strip(), Rect(blank)), 0);
    }

    // Each digit cell must look like its own digit more than like any other: a strip with digits in the
    // wrong order or shifted by a cell fails here.
    void digitsAreInTheirOwnCells_data() {
        QTest::addColumn<GlyphSize>("size");
        QTest::newRow("large digits of the keypads") << GlyphSize::Large;
        QTest::newRow("small digits of the counters") << GlyphSize::Small;
        QTest::newRow("small digits of the ID readout") << GlyphSize::SmallId;
        QTest::newRow("medium digits of the time strip") << GlyphSize::Medium;
    }
    void digitsAreInTheirOwnCells() {
        QFETCH(GlyphSize, size);
        const QImage strip = Strip();
        std::array<QImage, 10> references;
        for (int d = 0; d <= 9; ++d) references[d] = ReferenceDigit(d);
        for (int d = 0; d <= 9; ++d) {
            const QImage glyph = Normalised(strip.copy(Rect(platform::GlyphCellFor(size, char('0' + d)))));
            QVERIFY2(!glyph.isNull(), qPrintable(QStringLiteral("digit %1 is blank").arg(d)));
            int best = -1;
            int bestDistance = INT_MAX;
            for (int r = 0; r <= 9; ++r) {
                const int distance = Distance(glyph, references[r]);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = r;
                }
            }
            QVERIFY2(best == d, qPrintable(QStringLiteral("cell of %1 looks like %2").arg(d).arg(best)));
        }
    }

    // Punctuation by its shape: the full stop sits low, the hyphen in the middle, the colon has two dots
    // one above the other, the slash leans right.
    void punctuationHasItsShape_data() {
        QTest::addColumn<GlyphSize>("size");
        QTest::newRow("small") << GlyphSize::Small;
        QTest::newRow("medium") << GlyphSize::Medium;
    }
    void punctuationHasItsShape() {
        QFETCH(GlyphSize, size);
        const QImage strip = Strip();
        const auto rows = [&](char c, int from, int to) {  // ink in cell rows [from, to)
            const GlyphCell cell = platform::GlyphCellFor(size, c);
            return InkIn(strip, QRect(cell.x, cell.y + from, cell.w, to - from));
        };
        const int h = platform::GlyphCellFor(size, '.').h;
        QCOMPARE(rows('.', 0, h / 2), 0);
        QVERIFY(rows('.', h / 2, h) > 0);
        QCOMPARE(rows('-', 0, h / 4), 0);
        QCOMPARE(rows('-', h - h / 4, h), 0);
        QVERIFY(rows('-', h / 4, h - h / 4) > 0);
        QVERIFY(rows(':', 0, h / 2) > 0);
        QVERIFY(rows(':', h / 2, h) > 0);
        if (size == GlyphSize::Medium) {
            const GlyphCell slash = platform::MediumGlyphCell('/');
            const int topRight =
                InkIn(strip, QRect(slash.x + slash.w / 2, slash.y, slash.w / 2, slash.h / 3));
            const int topLeft = InkIn(strip, QRect(slash.x, slash.y, slash.w / 2, slash.h / 3));
            QVERIFY(topRight > topLeft);
        }
    }

    // Texts are laid side by side at the family's advance; AND keeps the caller's ground where the strip is
    // white, a plain copy brings the strip's white along.
    void glyphTextsAreDrawnSideBySide_data() {
        QTest::addColumn<platform::GlyphBlend>("blend");
        QTest::addColumn<QRgb>("ground");
        QTest::newRow("AND keeps the ground") << platform::GlyphBlend::And << qRgb(200, 220, 240);
        QTest::newRow("copy paints the strip's white") << platform::GlyphBlend::Copy << qRgb(255, 255, 255);
    }
    void glyphTextsAreDrawnSideBySide() {
        QFETCH(platform::GlyphBlend, blend);
        QFETCH(QRgb, ground);
        QImage target(100, 30, QImage::Format_RGB32);
        target.fill(qRgb(200, 220, 240));
        {
            QPainter p(&target);
            platform::DrawGlyphs(p, QPoint(5, 3), "07:", GlyphSize::Medium, blend);
        }
        const QImage strip = platform::DigitStrip().toImage().convertToFormat(QImage::Format_RGB32);
        const std::string text = "07:";
        for (int i = 0; i < 3; ++i) {
            const GlyphCell cell = platform::MediumGlyphCell(text[i]);
            for (int y = 0; y < cell.h; ++y)
                for (int x = 0; x < cell.w; ++x) {
                    const QRgb s = strip.pixel(cell.x + x, cell.y + y);
                    const QRgb t = target.pixel(5 + 18 * i + x, 3 + y);
                    if (qGray(s) == 255)
                        QCOMPARE(t, ground);
                    else if (qGray(s) < 64)
                        QVERIFY2(qGray(t) < 64, "glyph ink missing from the drawn text");
                }
        }
        QCOMPARE(target.pixel(4, 3), qRgb(200, 220, 240));       // left of the text untouched
        QCOMPARE(target.pixel(5 + 54, 3), qRgb(200, 220, 240));  // right of it too
    }
};

VISTREL_QTEST_MAIN(TestDigitStrip)
#include "test_digit_strip.moc"
