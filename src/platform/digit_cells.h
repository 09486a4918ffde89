#pragma once

// Glyph cells of the digit strip (bitmap 130, 429 x 71, dark glyphs on white). The keypads, the counters,
// the current-ID readout and the playback time strip copy these rectangles; the geometry is fixed because
// every drawing place addresses the strip by pixel coordinates. Qt-free so layouts can be computed and
// tested without a window.

namespace platform {

struct GlyphCell {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend constexpr bool operator==(const GlyphCell&, const GlyphCell&) = default;
};

// Which family of cells a text is drawn with.
enum class GlyphSize {
    Large,    // keypad displays: 33 x 45, digits, blank, question mark
    Small,    // counters: 10 x 20 on row 46
    SmallId,  // current-ID readout: the small digits taken one pixel right and down (x + 1, row 47)
    Medium,   // playback time strip: 18 x 21 on row 46
};

inline constexpr int kDigitStripWidth = 429;
inline constexpr int kDigitStripHeight = 71;

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Large digit d (0-9); anything else gives the large blank.
constexpr GlyphCell LargeBlankCell() {
    return {330, 0, 33, 45};
}
constexpr GlyphCell LargeDigitCell(int d) {
    return (d >= 0 && d <= 9) ? GlyphCell{33 * d, 0, 33, 45} : LargeBlankCell();
}
// The question mark's cell starts inside the blank's cell (355 < 330 + 33); its glyph sits in the part
// right of the blank, so both cells read correctly.
constexpr GlyphCell QuestionCell() {
    return {355, 0, 33, 45};
}

// Small glyphs: digits, '.', ':', '-' and ' ' (blank); any other character gets the fallback cell, the
// hyphen at x = 120.
constexpr GlyphCell SmallGlyphCell(char c) {
    if (IsDigit(c)) return {10 * (c - '0'), 46, 10, 20};
    switch (c) {
        case '.':
            return {100, 46, 10, 20};
        case ':':
            return {110, 46, 10, 20};
        case ' ':
            return {130, 46, 10, 20};
        default:
            return {120, 46, 10, 20};
    }
}

// The current-ID readout takes its cells one pixel right of and below the counters' cells; its blank is
// (131, 47). The strip keeps every small glyph clear of its cell's first column and first row, so both
// readings show the whole glyph.
constexpr GlyphCell SmallIdGlyphCell(char c) {
    if (c == ' ') return {131, 47, 10, 20};
    const GlyphCell cell = SmallGlyphCell(c);
    return {cell.x + 1, cell.y + 1, cell.w, cell.h};
}

// Medium glyphs of the time strip: digits, '.', ':', '-', '/' and a blank cell for every other character.
constexpr GlyphCell MediumGlyphCell(char c) {
    if (IsDigit(c)) return {157 + 18 * (c - '0'), 46, 18, 21};
    switch (c) {
        case '.':
            return {337, 46, 18, 21};
        case ':':
            return {355, 46, 18, 21};
        case '-':
            return {373, 46, 18, 21};
        case '/':
            return {391, 46, 18, 21};
        default:
            return {409, 46, 18, 21};
    }
}

// The small camera glyph between the small blank and the medium row.
constexpr GlyphCell CameraCell() {
    return {141, 46, 16, 20};
}

// Large texts: digits, ' ' as the large blank, every other character as the question mark (the date
// keypad shows the positions still to be typed that way).
constexpr GlyphCell LargeGlyphCell(char c) {
    if (IsDigit(c)) return LargeDigitCell(c - '0');
    return c == ' ' ? LargeBlankCell() : QuestionCell();
}

constexpr GlyphCell GlyphCellFor(GlyphSize size, char c) {
    switch (size) {
        case GlyphSize::Large:
            return LargeGlyphCell(c);
        case GlyphSize::Small:
            return SmallGlyphCell(c);
        case GlyphSize::SmallId:
            return SmallIdGlyphCell(c);
        case GlyphSize::Medium:
            return MediumGlyphCell(c);
    }
    return SmallGlyphCell(c);
}

// Horizontal step from one character to the next when glyphs are laid side by side.
constexpr int GlyphAdvance(GlyphSize size) {
    switch (size) {
        case GlyphSize::Large:
            return 33;
        case GlyphSize::Small:
        case GlyphSize::SmallId:
            return 10;
        case GlyphSize::Medium:
            return 18;
    }
    return 10;
}

}  // namespace platform
