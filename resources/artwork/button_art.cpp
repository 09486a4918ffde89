/*
 * Turns a bitmap number into a button picture, and into an icon that also holds sharper copies for
 * high-resolution screens. DrawButtonPicture picks the layout: an icon function above a caption,
 * the deinterlace picture or the round start button. The layouts take a transparent canvas from
 * NewPicture, whose device pixel ratio lets the drawing code work in logical pixels throughout.
 * Icon functions draw in their own 100-unit box, which DrawIcon scales and places. ButtonIcon
 * begins with the embedded bitmap and adds redrawn pictures for screens with a ratio above 1.
 * Fonts, screens and pixmaps need a running QGuiApplication first.
 */
#include "button_art.h"

#include <cmath>
#include <functional>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QRectF>
#include <QScreen>
#include <QStringList>

namespace artwork {

namespace {

// Where this family is not installed Qt substitutes another, which changes the text widths and so
// how far captions shrink.
const QString kFamily = QStringLiteral("Noto Sans CJK JP");

QFont CaptionFont(qreal pixelSize) {
    QFont font(kFamily);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    return font;
}

// Draws the lines of a caption centred in `area`, shrinking the font until the widest line fits.
void DrawCaption(QPainter& p, const QRectF& area, const QStringList& lines, qreal pixelSize) {
    QFont font = CaptionFont(pixelSize);
    // Goes down one pixel at a time and stops at 8 even if the text is still too wide. The factor
    // 0.85 lets lines sit closer than the font's own line height. With two lines in 29.9 pixels, a
    // font line may be at most 31.9 / 1.7, about 18.8 pixels high.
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

// The move comes before the scaling, so it is in logical pixels. For a 76 x 74 picture with a
// 15-pixel caption the area is 72 x 52.75: the side is 52.75, the scale 0.5275, and a 6-unit
// stroke comes out about 3.2 pixels wide. The restore keeps the icon's pen, brush and scale away
// from the caption drawn next.
void DrawIcon(QPainter& p, const QRectF& area, const Icon& icon) {
    const qreal side = std::min(area.width(), area.height());
    p.save();
    p.translate(area.center().x() - side / 2, area.center().y() - side / 2);
    p.scale(side / 100.0, side / 100.0);
    icon(p);
    p.restore();
}

// The width is in the painter's current units, so inside DrawIcon it shrinks with the icon. Round
// joins keep sharp corners such as the star's tips from growing spikes.
QPen Stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QImage Picture(qreal dpr, int w, int h, const QStringList& caption, const Icon& icon,
               qreal captionPixels = 15) {
    QImage image = NewPicture(w, h, dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The caption strip is reserved first and the icon gets the rest, so a second line or a larger
    // font makes the icon smaller: 15 pixels on one line take 17.25, 13 pixels on two lines take
    // 29.9.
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

// The triangle overlaps the square's lower right corner, so it is drawn second, and its white
// outline separates the two.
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
    // i % 2 gives the column and i / 2 the row, so i = 3 lands at (74, 74). The 2-unit gaps are
    // covered by the white outlines, which reach 2 units out from each tile.
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(50 + 24 * (i % 2), 50 + 24 * (i / 2), 22, 22));
}

// The white disc has radius 42 with a 6-unit outline and the red one radius 28, which leaves a
// white ring 11 units wide.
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
    // The curve peaks at y = 57.5, three quarters of the way from 74 to its control points at 52,
    // so the shoulders stay clear of the head, which ends at 52.
    body.cubicTo(10, 52, 38, 52, 38, 74);
    body.closeSubpath();
    p.drawPath(body);
    QFont font = BoldFont(10);
    // Replaces the enlarged size BoldFont has set; its family, weight and unhinted outlines
    // remain.
    font.setPixelSize(38);
    QPainterPath id = TextPath(QStringLiteral("ID"), font);
    const QRectF r = id.boundingRect();
    p.setBrush(kInk);
    // Centres the ink itself on (69, 50), using its bounding box, because TextPath starts the text
    // on a baseline at the origin.
    p.drawPath(id.translated(69 - r.center().x(), 50 - r.center().y()));
}

// Works from back to front: the dark hump and body merge into one shape, then the lens rings and
// the lamp go on top.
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
    // Inset by 2.5 units, half the outline's width, so the red band does not cover the outline.
    p.drawRoundedRect(QRectF(10.5, 16.5, 79, 20), 5, 5);
    p.setPen(Stroke(kInk, 7));
    p.drawLine(QPointF(30, 6), QPointF(30, 22));
    p.drawLine(QPointF(70, 6), QPointF(70, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) p.drawRect(QRectF(18 + 17 * col, 44 + 15 * row, 11, 10));
    p.setBrush(kBlue);
    // Paints over the dark cell at column 2, row 1, so it must follow the grid and use the same
    // steps of 17 and 15.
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
    // Ten points 36 degrees apart alternate between radius 26 and 11 around (50, 61). Since y
    // grows downwards, -pi/2 puts the first tip at the top, (50, 35); i = 5 is the inner point at
    // (50, 72).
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
    // The arrow's tip ends at y = 54, just short of the drive's outline, which begins at 55.5.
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
    // The corner radius of 7 is half the bar's height, which makes the ends fully round.
    for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(12, 18 + 26 * i, 76, 14), 7, 7);
}

void IconExit(QPainter& p) {
    // an open door and an arrow leaving through it
    p.setPen(Stroke(kInk, 6));
    p.setBrush(Qt::NoBrush);
    // The frame is drawn as separate lines to leave its right side open from y = 30 to 70; the
    // arrow's shaft, 42 to 58, passes through that gap.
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
QImage DeinterlacePicture(qreal dpr, int w, int h, bool deinterlaced, bool ticked) {
    QImage image = NewPicture(w, h, dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // field lines on the left
    const QRectF lines(3, 4, w * 0.55, h * 0.52);
    p.setPen(Qt::NoPen);
    const int count = 6;
    const qreal step = lines.height() / count;
    for (int i = 0; i < count; ++i) {
        // Combing moves even bars left and odd bars right, 7 pixels apart. The 4-pixel inset of
        // the bars is larger than the shift, so they stay within `lines`.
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
    // At 49 x 49 the bars end near y = 27.9 and this strip starts at 28.4. It is 19.58 high for
    // two lines, so DrawCaption shrinks the 12-pixel font if its line height exceeds about 12.7.
    DrawCaption(p, QRectF(0, h * 0.58, w, h * 0.42 - 1), caption, 12);
    return image;
}

// Bitmap 129: the keypad's big red round start button.
QImage StartButtonPicture(qreal dpr) {
    QImage image = NewPicture(140, 90, dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is centred at x = 70, and with half of its 3-pixel outline it spans y = 0.5 to
    // 89.5, just inside the 90-pixel picture.
    const QRectF disc(27, 2, 86, 86);
    // The light centre sits up and to the left. The far edge of the disc is about 64 from it, past
    // the radius of 60, where the gradient holds its dark end colour.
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
    // The painter keeps its own copy of the font, so the new size has to be set again.
    p.setFont(font);
    p.drawText(QRectF(disc.left(), disc.top() + 44, disc.width(), 22), Qt::AlignCenter,
               QStringLiteral("capture"));
    return image;
}

}  // namespace

// BoldFont(40) is a 160-pixel font. A caller has to measure and scale the outline, or set the
// pixel size anew as IconId does.
QFont BoldFont(qreal pixelSize) {
    QFont font(kFamily);
    font.setPixelSize(
        qRound(pixelSize * 4));  // outlines are scaled afterwards; a large size keeps them exact
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The text starts at the origin on its baseline, so capitals and digits lie at negative y; callers
// place the path by its bounding rectangle.
QPainterPath TextPath(const QString& text, const QFont& font) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

QImage NewPicture(int w, int h, qreal devicePixelRatio) {
    // Sizes are rounded to whole pixels: 49 at a ratio of 1.25 becomes 61, not 61.25.
    QImage image(qRound(w * devicePixelRatio), qRound(h * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels, so it must be cleared before something is drawn that
    // leaves gaps.
    image.fill(Qt::transparent);
    return image;
}

QImage DrawButtonPicture(int bitmapId, qreal dpr) {
    // Buttons of 82 x 80 (main column, stop pair), 82 x 60 (exit), 82 x 58 (set ID), 55 x 76 (still),
    // 55 x 55 (deinterlace pair); each picture leaves a 3-pixel frame of its button.
    switch (bitmapId) {
        case 129:
            return StartButtonPicture(dpr);
        case 134:
            return Picture(dpr, 76, 74, {QStringLiteral("stop")}, IconStop);
        case 152:
            return Picture(dpr, 76, 74, {QStringLiteral("stopDisp")}, IconStopDisp);
        case 150:
            return Picture(dpr, 76, 74, {QStringLiteral("record")}, IconRecord);
        case 132:
            // The lower button leaves less room: a 14-pixel caption takes 16.1 of the 52, and the
            // icon gets 31.9.
            return Picture(dpr, 76, 52, {QStringLiteral("setid")}, IconId, 14);
        case 148:
            return Picture(dpr, 49, 70, {QStringLiteral("still"), QStringLiteral("cap")}, IconCamera, 13);
        case 143:
            return Picture(dpr, 76, 74, {QStringLiteral("date")}, IconCalendar);
        case 138:
            return Picture(dpr, 76, 74, {QStringLiteral("setrefer")}, IconReference);
        case 144:
            return Picture(dpr, 76, 74, {QStringLiteral("backup")}, IconBackup);
        case 157:
            return Picture(dpr, 76, 74, {QStringLiteral("menu")}, IconMenu);
        case 160:
            return Picture(dpr, 76, 54, {QStringLiteral("exit")}, IconExit, 14);
        // The first flag chooses the subject, the second the tick: 153 and 169 are "off" without
        // and with it, 161 and 167 are "deinterlace" without and with it.
        case 153:
            return DeinterlacePicture(dpr, 49, 49, false, false);
        case 169:
            return DeinterlacePicture(dpr, 49, 49, false, true);
        case 167:
            return DeinterlacePicture(dpr, 49, 49, true, true);
        case 161:
            return DeinterlacePicture(dpr, 49, 49, true, false);
        default:
            // The null image tells ButtonIcon to keep just the bitmap for this number.
            return {};
    }
}

QIcon ButtonIcon(int bitmapId) {
    QIcon icon(QStringLiteral(":/bitmaps/%1.png").arg(bitmapId));
    // QIcon reports no error for a file it cannot find; having no sizes is the sign of it.
    if (icon.availableSizes().isEmpty()) return {};
    QList<qreal> ratios;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        // The bitmap already serves ratio 1, and screens that share a ratio need one drawing
        // between them. The screens are read at this call, so one connected later adds no picture
        // to an existing icon.
        if (ratio > 1 && !ratios.contains(ratio)) ratios.append(ratio);
    }
    for (const qreal ratio : ratios) {
        const QImage picture = DrawButtonPicture(bitmapId, ratio);
        // The pixmap keeps the image's ratio: at 2, a 76 x 74 picture has 152 x 148 pixels but
        // still counts as 76 x 74 on the button.
        if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

}  // namespace artwork
