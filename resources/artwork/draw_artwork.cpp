// Draws the program's bitmaps: the digit strip (130), the picture buttons of the main window, the keypad's
// start button (129) and the application icon (128), and the same icon at the desktop's sizes. Run by hand
// after a change of the artwork:
//   QT_QPA_PLATFORM=offscreen vistrel_draw_artwork resources/bitmaps/ resources/icons/
// and commit the PNGs it writes; the build embeds the bitmaps, installs the icons and never runs this
// program.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>

#include "platform/digit_cells.h"

namespace {

using platform::GlyphCell;

const QString kFamily = QStringLiteral("Noto Sans CJK JP");

QFont BoldFont(qreal pixelSize) {
    QFont font(kFamily);
    font.setPixelSize(
        qRound(pixelSize * 4));  // outlines are scaled afterwards; a large size keeps them exact
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPainterPath TextPath(const QString& text, const QFont& font) {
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
// Picture buttons. Each picture is a little smaller than its button (the button keeps a visible frame):
// a simple icon above a bold caption, on a transparent ground, dark strokes and one strong colour, to be
// read at arm's length by an examiner wearing gloves.

const QColor kInk(38, 50, 56);
const QColor kRed(211, 47, 47);
const QColor kBlue(21, 101, 192);
const QColor kGreen(46, 125, 50);
const QColor kAmber(249, 168, 37);

QImage NewPicture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont CaptionFont(qreal pixelSize) {
    QFont font(kFamily);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    return font;
}

// Draws the lines of a caption centred in `area`, shrinking the font until the widest line fits.
void DrawCaption(QPainter& p, const QRectF& area, const QStringList& lines, qreal pixelSize) {
    QFont font = CaptionFont(pixelSize);
    while (font.pixelSize() > 8) {
        const QFontMetricsF fm(font);
        qreal widest = 0;
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        if (widest <= area.width() && fm.height() * 0.85 * lines.size() <= area.height() + 2) break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    p.save();
    p.setFont(font);
    p.setPen(kInk);
    const qreal lineHeight = area.height() / lines.size();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(area.left(), area.top() + i * lineHeight, area.width(), lineHeight),
                   Qt::AlignCenter, lines.at(i));
    p.restore();
}

// Icons are drawn in a 100 x 100 box, scaled into the largest square of `area`, centred.
using Icon = std::function<void(QPainter&)>;

void DrawIcon(QPainter& p, const QRectF& area, const Icon& icon) {
    const qreal side = std::min(area.width(), area.height());
    p.save();
    p.translate(area.center().x() - side / 2, area.center().y() - side / 2);
    p.scale(side / 100.0, side / 100.0);
    icon(p);
    p.restore();
}

QPen Stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QImage Picture(int w, int h, const QStringList& caption, const Icon& icon, qreal captionPixels = 15) {
    QImage image = NewPicture(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal captionHeight = captionPixels * 1.15 * caption.size();
    DrawIcon(p, QRectF(2, 2, w - 4, h - captionHeight - 4), icon);
    DrawCaption(p, QRectF(1, h - captionHeight - 1, w - 2, captionHeight), caption, captionPixels);
    return image;
}

void StopSquare(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(r, 8, 8);
}

void IconStop(QPainter& p) {
    StopSquare(p, QRectF(14, 10, 62, 62));
    // what follows: the recording plays from its beginning
    QPainterPath play;
    play.moveTo(62, 56);
    play.lineTo(96, 76);
    play.lineTo(62, 96);
    play.closeSubpath();
    p.setPen(Stroke(Qt::white, 5));
    p.setBrush(kGreen);
    p.drawPath(play);
}

void IconStopDisp(QPainter& p) {
    StopSquare(p, QRectF(6, 6, 56, 56));
    // what follows: the four stills
    p.setPen(Stroke(Qt::white, 4));
    p.setBrush(kBlue);
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(50 + 24 * (i % 2), 50 + 24 * (i / 2), 22, 22));
}

void IconRecord(QPainter& p) {
    p.setPen(Stroke(kInk, 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8, 8, 84, 84));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(22, 22, 56, 56));
}

void IconId(QPainter& p) {
    p.setPen(Stroke(kBlue, 6));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 18, 94, 64), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(14, 32, 20, 20));  // head
    QPainterPath body;
    body.moveTo(10, 74);
    body.cubicTo(10, 52, 38, 52, 38, 74);
    body.closeSubpath();
    p.drawPath(body);
    QFont font = BoldFont(10);
    font.setPixelSize(38);
    QPainterPath id = TextPath(QStringLiteral("ID"), font);
    const QRectF r = id.boundingRect();
    p.setBrush(kInk);
    p.drawPath(id.translated(69 - r.center().x(), 50 - r.center().y()));
}

void IconCamera(QPainter& p) {
    p.setPen(Stroke(kInk, 6));
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(30, 16, 40, 20), 5, 5);
    p.drawRoundedRect(QRectF(6, 28, 88, 58), 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(29, 36, 42, 42));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(38, 45, 24, 24));
    p.setBrush(kAmber);
    p.drawEllipse(QRectF(76, 36, 10, 8));
}

void IconCalendar(QPainter& p) {
    p.setPen(Stroke(kInk, 5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 14, 84, 80), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(10.5, 16.5, 79, 20), 5, 5);
    p.setPen(Stroke(kInk, 7));
    p.drawLine(QPointF(30, 6), QPointF(30, 22));
    p.drawLine(QPointF(70, 6), QPointF(70, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) p.drawRect(QRectF(18 + 17 * col, 44 + 15 * row, 11, 10));
    p.setBrush(kBlue);
    p.drawRect(QRectF(18 + 17 * 2, 44 + 15, 11, 10));  // the searched day
}

void IconReference(QPainter& p) {
    // a folder of reference pictures with a star: the teaching cases
    p.setPen(Stroke(kInk, 5));
    p.setBrush(QColor(255, 224, 130));
    QPainterPath folder;
    folder.moveTo(6, 24);
    folder.lineTo(36, 24);
    folder.lineTo(44, 32);
    folder.lineTo(94, 32);
    folder.lineTo(94, 88);
    folder.lineTo(6, 88);
    folder.closeSubpath();
    p.drawPath(folder);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal radius = (i % 2 == 0) ? 26 : 11;
        const QPointF pt(50 + radius * std::cos(angle), 61 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Stroke(kInk, 3));
    p.setBrush(kRed);
    p.drawPath(star);
}

void IconBackup(QPainter& p) {
    // a drive with an arrow going into it
    p.setPen(Stroke(kInk, 5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 58, 84, 34), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(72, 70, 10, 10));
    p.setBrush(kInk);
    p.drawRect(QRectF(20, 72, 36, 6));
    QPainterPath arrow;
    arrow.moveTo(38, 4);
    arrow.lineTo(62, 4);
    arrow.lineTo(62, 28);
    arrow.lineTo(78, 28);
    arrow.lineTo(50, 54);
    arrow.lineTo(22, 28);
    arrow.lineTo(38, 28);
    arrow.closeSubpath();
    p.setBrush(kBlue);
    p.drawPath(arrow);
}

void IconMenu(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(12, 18 + 26 * i, 76, 14), 7, 7);
}

void IconExit(QPainter& p) {
    // an open door and an arrow leaving through it
    p.setPen(Stroke(kInk, 6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(54, 30), QPointF(54, 8));
    p.drawLine(QPointF(54, 8), QPointF(8, 8));
    p.drawLine(QPointF(8, 8), QPointF(8, 92));
    p.drawLine(QPointF(8, 92), QPointF(54, 92));
    p.drawLine(QPointF(54, 92), QPointF(54, 70));
    p.setBrush(kInk);
    QPainterPath door;
    door.moveTo(8, 8);
    door.lineTo(36, 20);
    door.lineTo(36, 98);
    door.lineTo(8, 92);
    door.closeSubpath();
    p.drawPath(door);
    QPainterPath arrow;
    arrow.moveTo(46, 42);
    arrow.lineTo(70, 42);
    arrow.lineTo(70, 28);
    arrow.lineTo(96, 50);
    arrow.lineTo(70, 72);
    arrow.lineTo(70, 58);
    arrow.lineTo(46, 58);
    arrow.closeSubpath();
    p.setPen(Stroke(Qt::white, 3));
    p.setBrush(kRed);
    p.drawPath(arrow);
}

// The two deinterlace pictures: lines of a field, combed (jagged, as an interlaced frame of a moving scope
// shows) or smooth, and a tick box that is ticked on the active choice.
QImage DeinterlacePicture(int w, int h, bool deinterlaced, bool ticked) {
    QImage image = NewPicture(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // field lines on the left
    const QRectF lines(3, 4, w * 0.55, h * 0.52);
    p.setPen(Qt::NoPen);
    const int count = 6;
    const qreal step = lines.height() / count;
    for (int i = 0; i < count; ++i) {
        const qreal shift = deinterlaced ? 0 : (i % 2 == 0 ? -3.5 : 3.5);
        p.setBrush(i % 2 == 0 ? kInk : kBlue);
        p.drawRect(QRectF(lines.left() + 4 + shift, lines.top() + i * step, lines.width() - 8, step * 0.62));
    }
    // tick box on the right
    const qreal box = w * 0.34;
    const QRectF tickBox(w - box - 2, 5, box, box);
    p.setPen(Stroke(kInk, 2.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(tickBox, 3, 3);
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(tickBox.left() + box * 0.18, tickBox.top() + box * 0.52);
        tick.lineTo(tickBox.left() + box * 0.42, tickBox.top() + box * 0.78);
        tick.lineTo(tickBox.left() + box * 0.95, tickBox.top() - box * 0.05);
        p.setPen(Stroke(kGreen, 4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    const QStringList caption = deinterlaced ? QStringList{QStringLiteral("deinter"), QStringLiteral("lace")}
                                             : QStringList{QStringLiteral("deinter."), QStringLiteral("off")};
    DrawCaption(p, QRectF(0, h * 0.58, w, h * 0.42 - 1), caption, 12);
    return image;
}

// Bitmap 129: the keypad's big red round start button.
QImage StartButtonPicture() {
    QImage image = NewPicture(140, 90);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(27, 2, 86, 86);
    QRadialGradient shade(disc.center() - QPointF(14, 16), 60);
    shade.setColorAt(0, QColor(239, 83, 80));
    shade.setColorAt(1, QColor(183, 28, 28));
    p.setPen(Stroke(QColor(120, 20, 20), 3));
    p.setBrush(shade);
    p.drawEllipse(disc);
    p.setPen(Qt::white);
    QFont font = CaptionFont(22);
    p.setFont(font);
    p.drawText(QRectF(disc.left(), disc.top() + 18, disc.width(), 28), Qt::AlignCenter,
               QStringLiteral("Start"));
    font.setPixelSize(16);
    p.setFont(font);
    p.drawText(QRectF(disc.left(), disc.top() + 44, disc.width(), 22), Qt::AlignCenter,
               QStringLiteral("capture"));
    return image;
}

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
    save(StartButtonPicture(), 129);
    // Buttons of 82 x 80 (main column, stop pair), 82 x 60 (exit), 82 x 58 (set ID), 55 x 76 (still),
    // 55 x 55 (deinterlace pair); each picture leaves a 3-pixel frame of its button.
    save(Picture(76, 74, {QStringLiteral("stop")}, IconStop), 134);
    save(Picture(76, 74, {QStringLiteral("stopDisp")}, IconStopDisp), 152);
    save(Picture(76, 74, {QStringLiteral("record")}, IconRecord), 150);
    save(Picture(76, 52, {QStringLiteral("setid")}, IconId, 14), 132);
    save(Picture(49, 70, {QStringLiteral("still"), QStringLiteral("cap")}, IconCamera, 13), 148);
    save(Picture(76, 74, {QStringLiteral("date")}, IconCalendar), 143);
    save(Picture(76, 74, {QStringLiteral("setrefer")}, IconReference), 138);
    save(Picture(76, 74, {QStringLiteral("backup")}, IconBackup), 144);
    save(Picture(76, 74, {QStringLiteral("menu")}, IconMenu), 157);
    save(Picture(76, 54, {QStringLiteral("exit")}, IconExit, 14), 160);
    save(DeinterlacePicture(49, 49, false, false), 153);
    save(DeinterlacePicture(49, 49, false, true), 169);
    save(DeinterlacePicture(49, 49, true, true), 167);
    save(DeinterlacePicture(49, 49, true, false), 161);
    return ok ? 0 : 1;
}
