/*
 * Fits a picture into a cell by integer arithmetic, keeping its proportions, and picks how far a
 * JPEG may be shrunk while decoding and still fill a given area.
 */
#include "library/fit.h"

namespace library {

Fit FitPicture(int iw, int ih, int cw, int ch) {
    Fit f;
    int dw = cw - 2;
    int dh = ch - 2;
    if (iw <= 0 || ih <= 0 || dw <= 0 || dh <= 0) {
        f.picture = {1, 1, dw > 0 ? dw : 0, dh > 0 ? dh : 0};
        return f;
    }
    int x = 1, y = 1;
    // The products are taken in 64 bits because large sizes would overflow int. A 1920 x 1080
    // picture in a 162 x 122 cell takes the other branch: dh = 90 - 2 = 88 and y = 18.
    if (static_cast<long long>(ih) * dw > static_cast<long long>(iw) * dh) {  // relatively taller
        dw = static_cast<int>(static_cast<long long>(iw) * dh / ih) - 2;
        x = (cw - dw) / 2 + 1;
    } else {
        dh = static_cast<int>(static_cast<long long>(ih) * dw / iw) - 2;
        y = (ch - dh) / 2 + 1;
    }
    f.picture = {x, y, dw, dh};
    if (dw < cw - 2) {
        f.marginCount = 2;
        f.margins[0] = {1, 1, (cw - dw) / 2, ch - 2};
        f.margins[1] = {x + dw, 1, (cw - dw - 2) / 2 - 1, ch - 2};
    } else if (dh < ch - 2) {
        f.marginCount = 2;
        f.margins[0] = {1, 1, cw - 2, (ch - dh) / 2};
        f.margins[1] = {1, y + dh, cw - 2, (ch - dh - 2) / 2 - 1};
    }
    return f;
}

int ReductionFor(int iw, int ih, int dw, int dh) {
    if (dw <= 0 || dh <= 0) return 1;
    // Tries the strongest reduction first: 1920 x 1080 for 160 x 88 gives 240 x 135 at 8, which is
    // enough.
    for (int r : {8, 4, 2})
        if (iw / r >= dw && ih / r >= dh) return r;
    return 1;
}

}  // namespace library
