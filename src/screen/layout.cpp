/*
 * Computes every rectangle of the main window from the client and capture sizes, and finds the
 * cell under a point. Layout() fixes the picture first, because the slider, the time strip and the
 * buttons beside it are placed from its edges; the thumbnails, panes and right-hand column follow
 * from the window size alone. The hit tests read only the cell rectangles it stored, so they need
 * the result of the latest layout.
 */
#include "screen/layout.h"

#include <algorithm>
#include <cstdio>

namespace screen {

LayoutResult Layout(int clientWidth, int clientHeight, int cw, int ch) {
    LayoutResult r;
    r.clientWidth = clientWidth;
    r.clientHeight = clientHeight;
    // Everything below uses the raised W and H; the result still reports the client size as it
    // came in.
    const int W = std::max(clientWidth, kMinimumClientWidth);
    const int H = std::max(clientHeight, kMinimumClientHeight);
    // A capture size that does not parse would divide by zero below; lay out for the default 640 x 480
    // instead.
    if (cw <= 0 || ch <= 0) {
        cw = 640;
        ch = 480;
    }

    // The picture grows with the window, but beyond the capture height only by a fifth of the extra room, so
    // a tall screen keeps space for the time strip, slider and trim button.
    int h = H - 178;
    // With H = 900 and a capture height of 480, 722 exceeds 480, so h becomes (900 - 480 - 120) /
    // 5 + 480 = 540.
    if (h > ch) h = (H - ch - 120) / 5 + ch;
    const int w = W - 284;
    // Cross-multiplying compares the aspect ratios without a division, and long long keeps the
    // products from overflowing. For W = 1000, h = 540 and 640 x 480, 345600 exceeds 343680, so
    // the width limits: the picture is 716 x 537.
    if (static_cast<long long>(cw) * h > static_cast<long long>(ch) * w) {
        r.pictureWidth = w;
        r.pictureHeight = static_cast<int>(static_cast<long long>(ch) * w / cw);
    } else {
        r.pictureHeight = h;
        r.pictureWidth = static_cast<int>(static_cast<long long>(cw) * h / ch);
    }
    r.pictureLeft = (W - r.pictureWidth) / 2;
    r.pictureTop = (H - r.pictureHeight) / 2 - 5;
    r.sliderLeft = r.pictureLeft;
    r.sliderTop = r.pictureTop + r.pictureHeight + 3;
    r.sliderWidth = r.pictureWidth;
    r.sliderHeight = 58;
    const int R = W - 84;                              // button column
    const int E = r.pictureLeft + r.pictureWidth + 8;  // column right of the picture

    // Ten slots of pitch S share the height, each 4:3. H = 900 gives S = 89 and thumbnails of 117
    // x 88.
    const int S = (H - 1) / 10;
    const int TW = 4 * (S - 1) / 3;
    const int HH = (H - 6) / 2;
    // With thumbnails up to 82 wide the panes run from 85 to at most W - 85, just short of the
    // button column at W - 84. Wider thumbnails move both sides inward equally, so the panes stay
    // clear of the column.
    int QX = 85;
    int QW = (W - 172) / 2;
    if (TW > 82) {
        QX = TW + 3;
        QW = (W - 2 * TW - 8) / 2;
    }

    // Files a rectangle under its control id and, when a cell number is given, for the hit test
    // too; without one the control belongs to no cell.
    auto place = [&r](int id, Rect rect, int cell = -1) {
        r.controls[id] = rect;
        if (cell >= 0) r.cellRects[cell] = rect;
    };
    for (int k = 0; k < 10; ++k) place(id::Thumbnails[k], {2, S * k + 2, TW, S - 1}, k);
    place(id::Panes[0], {QX, 2, QW, HH}, 10);
    place(id::Panes[1], {QX + QW + 2, 2, QW, HH}, 11);
    place(id::Panes[2], {QX, HH + 4, QW, HH}, 12);
    place(id::Panes[3], {QX + QW + 2, HH + 4, QW, HH}, 13);
    const Rect picture{r.pictureLeft, r.pictureTop, r.pictureWidth, r.pictureHeight};
    place(id::View, picture, kViewCell);
    place(id::Picture, picture);
    place(id::LargeArea, {TW + 2, 2, W - TW - 86, H - 4});
    place(id::TimeStrip, {r.sliderLeft, r.pictureTop - 25, r.pictureWidth, 30});
    place(id::SliderStrip, {r.sliderLeft - 10, r.sliderTop, r.sliderWidth + 20, 58});
    place(id::Date, {R, 288, 82, 80}, 21);
    place(id::StillCap, {E, r.pictureTop, 55, 76}, 22);
    const int T = std::min(r.sliderWidth, 220);
    place(id::Trim, {r.sliderLeft + (r.sliderWidth - T) / 2, r.sliderTop + 58, T, 32}, 23);
    // The clamp matters for sliders up to 220 wide: the trim button then takes the full width and
    // the remainder would be -8.
    r.archiveStatus = {r.sliderLeft, r.sliderTop + 64, std::max(0, (r.sliderWidth - T) / 2 - 8), 20};
    place(id::Deint, {E, r.pictureTop + 82, 55, 55}, 24);
    place(id::DeintOn, {E, r.pictureTop + 139, 55, 55}, 25);
    place(id::Record, {R, 84, 82, 80}, 26);
    place(id::TotalCounter, {R, 2, 82, 20});
    place(id::Exit, {R, 22, 82, 60});
    place(id::IdCounter, {R, 166, 82, 20});
    place(id::CurrentIdReadout, {R, 186, 83, 22});
    place(id::SetId, {R, 208, 82, 58});
    place(id::DateCounter, {R, 268, 82, 20});
    place(id::SetRefer, {R, 370, 82, 80});
    place(id::Backup, {R, 2 * HH - 158, 82, 80});
    // This button ends at 2 * HH + 4, level with the bottom of the lower panes.
    place(id::Menu, {R, 2 * HH - 76, 82, 80});
    place(id::Frame1, {R, 2 * HH - 76, 82, 80});
    place(id::Frame2, {R, 2 * HH - 76, 82, 80});
    place(id::Stop, {r.pictureLeft + r.pictureWidth / 2 - 84, r.pictureTop - 82, 82, 80});
    place(id::StopDisp, {r.pictureLeft + r.pictureWidth / 2 + 2, r.pictureTop - 82, 82, 80});
    return r;
}

std::string PictureSizeSetting(const LayoutResult& layout) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%d,%d", layout.pictureWidth, layout.pictureHeight);
    return buf;
}

int FirstCellAt(const LayoutResult& layout, int x, int y) {
    // The lowest cell number wins where rectangles overlap, so a pane is found before the view.
    for (int cell = 0; cell <= kViewCell; ++cell)
        if (layout.cellRects[cell] && layout.cellRects[cell]->contains(x, y)) return cell;
    return -1;
}

int HitTest(const LayoutResult& layout, int x, int y, DisplayMode mode) {
    if (mode == DisplayMode::Live) return -1;
    // The view lies over the hidden panes; in the modes that show a picture there, it takes the point.
    if ((mode == DisplayMode::Playback || mode == DisplayMode::SingleStill) && layout.cellRects[kViewCell] &&
        layout.cellRects[kViewCell]->contains(x, y))
        return kViewCell;
    return FirstCellAt(layout, x, y);
}

}  // namespace screen
