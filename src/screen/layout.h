// Geometry of the main window: picture area, slider band, every control's rectangle and the hit-test cells.
// Plain C++ with integer arithmetic (truncating division), no Qt.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "screen/mode_table.h"

namespace screen {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    // Left and top edges inside, right and bottom edges outside.
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const Rect&) const = default;
};

// Library cells: 0-9 the thumbnail slots, 10-13 the four panes, 14 the single view or the playback picture.
inline constexpr int kThumbnailSlots = 10;
inline constexpr int kFirstPaneCell = 10;
inline constexpr int kLastPaneCell = 13;
inline constexpr int kViewCell = 14;
// ShowFourStills' mask of panes to draw: bit k for pane k; all four.
inline constexpr int kAllPanes = 15;
constexpr bool IsSlotCell(int cell) {
    return cell >= 0 && cell < kThumbnailSlots;
}
constexpr bool IsPaneCell(int cell) {
    return cell >= kFirstPaneCell && cell <= kLastPaneCell;
}

// A client area smaller than this is laid out as this size; the window is never made smaller.
inline constexpr int kMinimumClientWidth = 850;
inline constexpr int kMinimumClientHeight = 500;

struct LayoutResult {
    int clientWidth = 0, clientHeight = 0;  // as reported, before raising to the minimum
    int pictureLeft = 0, pictureTop = 0, pictureWidth = 0, pictureHeight = 0;
    int sliderLeft = 0, sliderTop = 0, sliderWidth = 0, sliderHeight = 58;
    std::map<int, Rect> controls;                   // control id -> rectangle in client pixels
    std::array<std::optional<Rect>, 27> cellRects;  // cells 0-14 and 21-26; 15-20 carry none
    // The line about sending to the clinic's archive: under the slider, left of the trim button.
    Rect archiveStatus;
};

// Lays the window out for a client area and a capture size (slot 3 of the settings).
LayoutResult Layout(int clientWidth, int clientHeight, int captureWidth, int captureHeight);

// "%d,%d" of the picture size, the value of slot 2 of the settings ("Video Display size(x,y):").
std::string PictureSizeSetting(const LayoutResult& layout);

// The first of the cells 0-14 whose rectangle holds the point, -1 when none.
int FirstCellAt(const LayoutResult& layout, int x, int y);

// The library cell under a point: none in Live; in Playback and SingleStill the view (14) wins over the
// hidden panes beneath it; otherwise the first containing cell of 0-14. -1 when none.
int HitTest(const LayoutResult& layout, int x, int y, DisplayMode mode);

}  // namespace screen
