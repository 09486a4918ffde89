#pragma once

// The digit strip (bitmap 130) and the drawing of glyph texts from it. The cell geometry lives in the
// Qt-free digit_cells.h.

#include <string_view>

#include <QPoint>

#include "platform/digit_cells.h"

class QPainter;
class QPixmap;

namespace platform {

// How a cell is combined with what is already drawn.
enum class GlyphBlend {
    And,   // bitwise AND: the strip's white leaves the ground as it is, the glyph shows dark
    Copy,  // plain copy of the cell, white included
};

// The strip, loaded once from ":/bitmaps/130.png". Must be called on the GUI thread.
const QPixmap& DigitStrip();

// Copies one cell of the strip to `at` (the cell's top-left corner).
void DrawGlyph(QPainter& painter, QPoint at, GlyphCell cell, GlyphBlend blend = GlyphBlend::And);

// Draws `text` from the strip, character i at at + (i * advance, 0). advance 0 means the cell width of
// `size` (side by side); the keypads space their cells wider than the glyphs.
void DrawGlyphs(QPainter& painter, QPoint at, std::string_view text, GlyphSize size,
                GlyphBlend blend = GlyphBlend::And, int advance = 0);

}  // namespace platform
