// Where a picture goes inside a cell when its proportions are kept, and the margins beside it. Plain C++.
#pragma once

#include <array>

namespace library {

struct CellRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const CellRect&) const = default;
};

struct Fit {
    CellRect picture;                 // where the whole picture is stretched to
    int marginCount = 0;              // 0 or 2
    std::array<CellRect, 2> margins;  // filled with the window background colour
};

// A picture of iw x ih in a cell of client size cw x ch; the cell's one-pixel frame stays free.
Fit FitPicture(int iw, int ih, int cw, int ch);

// Largest JPEG reduction (1, 2, 4 or 8) that still leaves at least dw x dh pixels of an iw x ih picture.
int ReductionFor(int iw, int ih, int dw, int dh);

}  // namespace library
