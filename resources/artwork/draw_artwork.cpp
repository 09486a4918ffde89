// Draws the program's bitmaps: the digit strip (130), the picture buttons of the main window, the keypad's
// start button (129) and the application icon (128), and the same icon at the desktop's sizes. Run by hand
// after a change of the artwork:
//   QT_QPA_PLATFORM=offscreen vistrel_draw_artwork resources/bitmaps/ resources/icons/
// and commit the PNGs it writes; the build embeds the bitmaps, installs the icons and never runs this
// program.

#include <cmath>
#include <cstdio>
#include <string>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "button_art.h"
#include "platform/digit_cells.h"

namespace {

using artwork::BoldFont;
using artwork::TextPath;
using platform::GlyphCell;

// ---------------------------------------------------------------------------------------------------------
// Digit strip

// One family of glyphs (large, small, medium) shares one scale and one baseline so digits and punctuation
// line up; each glyph is centred horizontally in its ink box.
struct GlyphFamily {
    qreal scale = 1;
    qreal top = 0;  // top of the digits' outline at scale 1
    QFont font;
};

GlyphFamily MakeFamily(qreal inkWidth, qreal inkHeight) {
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
               qreal digitHeight) {
    const QPainterPath path = TextPath(text, family.font);
    const QRectF r = path.boundingRect();
    const qreal drawnHeight = digitHeight * family.scale;
    const qreal yOffset = (ink.height() - drawnHeight) / 2;
    p.save();
    p.setClipRect(ink);
    p.translate(ink.center().x() - r.center().x() * family.scale,
                ink.top() + yOffset - family.top * family.scale);
    p.scale(family.scale, family.scale);
    p.fillPath(path, QColor(20, 20, 20));
    p.restore();
}

qreal DigitHeight(const GlyphFamily& family) {
    QRectF digits;
    for (char c = '0'; c <= '9'; ++c)
        digits = digits.united(TextPath(QString(QChar(c)), family.font).boundingRect());
    return digits.height();
}

// The part of a cell where ink may go. Small cells are read at (x, 46) by the counters and at (x + 1, 47)
// by the ID readout, so their glyphs keep off the first column and the first row and stay above row 66.
QRectF InkBox(const GlyphCell& cell, int marginX, int marginTop, int marginBottom) {
    return QRectF(cell.x + marginX, cell.y + marginTop, cell.w - 2 * marginX,
                  cell.h - marginTop - marginBottom);
}

void DrawCamera(QPainter& p, const GlyphCell& cell) {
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

QImage DrawDigitStrip() {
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
    DrawGlyph(p, large, QStringLiteral("?"),
              QRectF(LargeBlankCell().x + LargeBlankCell().w + 1, q.y + 3,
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
    return image.convertToFormat(QImage::Format_RGB888);  // 24 bits per pixel, as the strip always was
}

// ---------------------------------------------------------------------------------------------------------
// Application icon

using artwork::kBlue;
using artwork::kInk;
using artwork::kRed;
using artwork::NewPicture;

// Icon 128: the application's icon, a scope's round picture in a blue tile. Drawn on a 64-unit grid at any
// size: 64 pixels for the windows, the usual theme sizes for the desktop's menus and docks.
QImage ApplicationIcon(int size = 64) {
    QImage image = NewPicture(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(10, 10, 44, 44));
    p.setBrush(kInk);
    p.drawEllipse(QRectF(18, 18, 28, 28));
    p.setBrush(kRed);
    p.drawEllipse(QRectF(27, 27, 10, 10));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vistrel_draw_artwork BITMAP_FOLDER/ ICON_FOLDER/\n");
        return 2;
    }
    const auto withSlash = [](QString folder) {
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    };
    const QString folder = withSlash(args.at(1));
    const QString iconFolder = withSlash(args.at(2));

    bool ok = true;
    const auto saveAs = [&](const QImage& image, const QString& path) {
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    };
    const auto save = [&](const QImage& image, int id) {
        saveAs(image, folder + QString::number(id) + QStringLiteral(".png"));
    };
    // The desktop's icon (hicolor theme sizes), the same picture as the windows' icon 128.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        saveAs(ApplicationIcon(size), iconFolder + QStringLiteral("vistrel-%1.png").arg(size));
    save(DrawDigitStrip(), 130);
    save(ApplicationIcon(), 128);
    for (int id : {129, 132, 134, 138, 143, 144, 148, 150, 152, 153, 157, 160, 161, 167, 169})
        save(artwork::DrawButtonPicture(id), id);
    return ok ? 0 : 1;
}
