#pragma once

// The program's picture buttons, drawn with QPainter: a simple icon above a bold caption on a transparent
// ground, dark strokes and one strong colour, to be read at arm's length by an examiner wearing gloves. Each
// picture is a little smaller than its button (the button keeps a visible frame). Drawn at any device pixel
// ratio: at 1 they are the committed bitmaps (resources/bitmaps, written by vistrel_draw_artwork); on a
// screen of a higher ratio the buttons draw them again at its pixels instead of enlarging the bitmaps.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QString>

namespace artwork {

inline const QColor kInk(38, 50, 56);
inline const QColor kRed(211, 47, 47);
inline const QColor kBlue(21, 101, 192);
inline const QColor kGreen(46, 125, 50);
inline const QColor kAmber(249, 168, 37);

// The font of every picture: Noto Sans CJK JP, bold, outlines unhinted at four times the size given.
QFont BoldFont(qreal pixelSize);
QPainterPath TextPath(const QString& text, const QFont& font);

// A transparent picture of w x h logical pixels at the device pixel ratio (its pixels w x h times the ratio).
QImage NewPicture(int w, int h, qreal devicePixelRatio = 1);

// The picture of bitmap `bitmapId` (129, the keypad's start button, and the main window's 132 ... 169) at
// the device pixel ratio; a null image for an id that is not a picture button.
QImage DrawButtonPicture(int bitmapId, qreal devicePixelRatio = 1);

// The button's bitmap (":/bitmaps/<id>.png"), and for every screen of a higher device pixel ratio the same
// picture drawn again at that screen's pixels, so that the button shows it sharp instead of enlarged; the
// icon picks the one for the screen its window is on. A null icon when the bitmap is missing.
QIcon ButtonIcon(int bitmapId);

}  // namespace artwork
