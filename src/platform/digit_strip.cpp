#include "platform/digit_strip.h"

#include <QPainter>
#include <QPixmap>

namespace platform {

const QPixmap& DigitStrip() {
    static const QPixmap strip(QStringLiteral(":/bitmaps/130.png"));
    return strip;
}

void DrawGlyph(QPainter& painter, QPoint at, GlyphCell cell, GlyphBlend blend) {
    const QPainter::CompositionMode previous = painter.compositionMode();
    // The AND raster operation is what keeps a white ground white and lets the dark glyph through; on a
    // paint device that does not support raster operations it falls back to a plain copy, which looks the
    // same on the white grounds the callers prepare.
    painter.setCompositionMode(blend == GlyphBlend::And ? QPainter::RasterOp_SourceAndDestination
                                                        : QPainter::CompositionMode_Source);
    painter.drawPixmap(at, DigitStrip(), QRect(cell.x, cell.y, cell.w, cell.h));
    painter.setCompositionMode(previous);
}

void DrawGlyphs(QPainter& painter, QPoint at, std::string_view text, GlyphSize size, GlyphBlend blend,
                int advance) {
    const int step = advance > 0 ? advance : GlyphAdvance(size);
    int x = at.x();
    for (const char c : text) {
        DrawGlyph(painter, QPoint(x, at.y()), GlyphCellFor(size, c), blend);
        x += step;
    }
}

}  // namespace platform
