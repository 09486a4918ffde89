#pragma once

// A bordered cell of a keypad that shows a number as glyphs of the digit strip: the large ID and date
// displays, the present-ID display, and the small history and date cells beside the keys.

#include <string>

#include <QFrame>
#include <QPoint>
#include <QSize>

#include "platform/digit_cells.h"

namespace dialogs {

// Where and how the glyphs of a display are drawn, in the display's own (inside-border) coordinates.
struct KeypadDisplayStyle {
    platform::GlyphSize size = platform::GlyphSize::Large;
    QPoint origin;    // top-left of the first glyph cell
    int pitch = 35;   // step from one glyph to the next
    QSize whiteFill;  // area from (0, 0) filled white before drawing; empty: drawn on the dialog's face
};

// The entry display of the ID and date keypads, and the small cells of their history lists.
inline constexpr KeypadDisplayStyle kKeypadEntryDisplay{platform::GlyphSize::Large, QPoint(20, 10), 35,
                                                        QSize(315, 66)};
inline constexpr KeypadDisplayStyle kKeypadHistoryCell{platform::GlyphSize::Small, QPoint(2, 8), 12,
                                                       QSize(98, 33)};

class KeypadDisplay : public QFrame {
    Q_OBJECT

public:
    explicit KeypadDisplay(const KeypadDisplayStyle& style, QWidget* parent = nullptr);

    // One character per cell: a digit, ' ' for a blank cell, '?' for the question mark. Redraws at once.
    void setGlyphs(const std::string& glyphs);
    const std::string& glyphs() const { return m_glyphs; }

signals:
    // The display was clicked (history and date cells load their number).
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KeypadDisplayStyle m_style;
    std::string m_glyphs;
};

}  // namespace dialogs
