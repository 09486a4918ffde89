// Draws the program's bitmaps: the digit strip (130), the picture buttons of the main window, the keypad's
// start button (129) and the application icon (128). Run by hand after a change of the artwork:
//   QT_QPA_PLATFORM=offscreen vistrel_draw_artwork resources/bitmaps/
// and commit the PNGs it writes; the build embeds them and never runs this program.

#include <cstdio>
#include <functional>
#include <string>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "platform/digit_cells.h"

namespace {

using platform::GlyphCell;

const QString kFamily = QStringLiteral("Noto Sans CJK JP");

QFont BoldFont(qreal pixelSize)
{
    QFont font(kFamily);
    font.setPixelSize(qRound(pixelSize * 4)); // outlines are scaled afterwards; a large size keeps them exact
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPainterPath TextPath(const QString& text, const QFont& font)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

// ---------------------------------------------------------------------------------------------------------
// Digit strip

// One family of glyphs (large, small, medium) shares one scale and one baseline so digits and punctuation
// line up; each glyph is centred horizontally in its ink box.
struct GlyphFamily {
    qreal scale = 1;
    qreal top = 0; // top of the digits' outline at scale 1
    QFont font;
};

GlyphFamily MakeFamily(qreal inkWidth, qreal inkHeight)
{
    GlyphFamily family;
    family.font = BoldFont(40);
    qreal maxWidth = 0;
    QRectF digits;
    for (char c = '0'; c <= '9'; ++c) {
        const QRectF r = TextPath(QString(QChar(c)), family.font).boundingRect();
        maxWidth = std::max(maxWidth, r.width());
        digits = digits.united(r);
    }
    family.scale = std::min(inkHeight / digits.height(), inkWidth / maxWidth);
    family.top = digits.top();
    return family;
}

// Fills glyph `text` into the ink box, the digits' top at ink.top() (vertically centred when the family
// scale is limited by width).
void DrawGlyph(QPainter& p, const GlyphFamily& family, const QString& text, const QRectF& ink,
               qreal digitHeight)
{
    const QPainterPath path = TextPath(text, family.font);
    const QRectF r = path.boundingRect();
    const qreal drawnHeight = digitHeight * family.scale;
    const qreal yOffset = (ink.height() - drawnHeight) / 2;
    p.save();
    p.setClipRect(ink);
    p.translate(ink.center().x() - r.center().x() * family.scale, ink.top() + yOffset - family.top * family.scale);
    p.scale(family.scale, family.scale);
    p.fillPath(path, QColor(20, 20, 20));
    p.restore();
}

qreal DigitHeight(const GlyphFamily& family)
{
    QRectF digits;
    for (char c = '0'; c <= '9'; ++c)
        digits = digits.united(TextPath(QString(QChar(c)), family.font).boundingRect());
    return digits.height();
}

// The part of a cell where ink may go. Small cells are read at (x, 46) by the counters and at (x + 1, 47)
// by the ID readout, so their glyphs keep off the first column and the first row and stay above row 66.
QRectF InkBox(const GlyphCell& cell, int marginX, int marginTop, int marginBottom)
{
    return QRectF(cell.x + marginX, cell.y + marginTop, cell.w - 2 * marginX, cell.h - marginTop - marginBottom);
}

void DrawCamera(QPainter& p, const GlyphCell& cell)
{
    // 16 x 20 cell, ink inside x + 1 .. x + 14, rows 50 .. 62
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    const qreal x = cell.x;
    p.drawRoundedRect(QRectF(x + 1, 51, 14, 10), 1.5, 1.5);
    p.drawRect(QRectF(x + 4.5, 49, 5, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x + 5, 52.5, 7, 7));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QRectF(x + 6.8, 54.3, 3.4, 3.4));
    p.restore();
}

QImage DrawDigitStrip()
{
    using namespace platform;
    QImage image(kDigitStripWidth, kDigitStripHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Large: 33 x 45 cells, ink 27 x 39.
    const GlyphFamily large = MakeFamily(27, 39);
    const qreal largeHeight = DigitHeight(large);
    for (int d = 0; d <= 9; ++d)
        DrawGlyph(p, large, QString::number(d), InkBox(LargeDigitCell(d), 3, 3, 3), largeHeight);
    // The question mark's cell overlaps the large blank (330 .. 362); its ink stays right of x = 362.
    const GlyphCell q = QuestionCell();
    DrawGlyph(p, large, QStringLiteral("?"), QRectF(LargeBlankCell().x + LargeBlankCell().w + 1, q.y + 3,
                                                    q.x + q.w - (LargeBlankCell().x + LargeBlankCell().w) - 2, q.h - 6),
              largeHeight);

    // Small: 10 x 20 cells on row 46, ink x + 1 .. x + 9, rows 48 .. 64.
    const GlyphFamily small = MakeFamily(8, 16);
    const qreal smallHeight = DigitHeight(small);
    const auto smallInk = [](char c) {
        const GlyphCell cell = SmallGlyphCell(c);
        return QRectF(cell.x + 1.5, 48, 8, 16);
    };
    for (char c : std::string("0123456789.:-"))
        DrawGlyph(p, small, QString(QChar(c)), smallInk(c), smallHeight);

    DrawCamera(p, CameraCell());

    // Medium: 18 x 21 cells on row 46, ink x + 2 .. x + 15, rows 48 .. 64.
    const GlyphFamily medium = MakeFamily(12, 17);
    const qreal mediumHeight = DigitHeight(medium);
    for (char c : std::string("0123456789.:-/")) {
        const GlyphCell cell = MediumGlyphCell(c);
        DrawGlyph(p, medium, QString(QChar(c)), QRectF(cell.x + 2.5, 48, 13, 17), mediumHeight);
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB888); // 24 bits per pixel, as the strip always was
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vistrel_draw_artwork OUTPUT_FOLDER/\n");
        return 2;
    }
    QString folder = args.at(1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    bool ok = true;
    const auto save = [&](const QImage& image, int id) {
        const QString path = folder + QString::number(id) + QStringLiteral(".png");
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    };
    save(DrawDigitStrip(), 130);
    return ok ? 0 : 1;
}
