/*
 * Paints straight into the caller's image, at a fixed pixel size measured from the bottom-right
 * corner.
 */
#include "library/archived_mark.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace library {

void DrawArchivedMark(QImage& img) {
    const int d = 14;
    const int x = img.width() - d - 4;
    const int y = img.height() - d - 4;
    // The 14-pixel disc and its 4-pixel margin need 18 pixels each way; a smaller image stays
    // unmarked.
    if (x < 0 || y < 0) return;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 140, 60));
    p.drawEllipse(x, y, d, d);
    QPainterPath tick;
    tick.moveTo(x + 3.5, y + 7.5);
    tick.lineTo(x + 6.0, y + 10.0);
    tick.lineTo(x + 10.5, y + 4.5);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

}  // namespace library
