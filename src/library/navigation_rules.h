// The mouse gestures of the library worked out without a window: the wheel over the thumbnail column, a
// pane or the single view, and a left-button press, drag and release between two cells. Each handler reads
// the lists and the display mode, and answers with what the main window has to do. Plain C++, no Qt.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/layout.h"
#include "storage/file_index.h"
#include "screen/mode_table.h"

namespace library {

// What the gestures read: the query results, the display mode and the clip in the player.
struct NavigationContext {
    screen::DisplayMode mode = screen::DisplayMode::FourStills;
    int listTop = 0;                           // ListTop: the entry shown in slot 0
    std::vector<std::string> idFileList;       // the filled entries; those past its end are empty
    std::array<std::string, 5> fourStillList;  // panes 10-13, entry 4 the scratch place of a swap
    std::string selectedCapture;               // the capture of the single view
    std::string playbackFile;                  // full path of the clip in the player, "" when none

    // Entry i of the list, "" outside it.
    const std::string& entry(int i) const;
    bool entryEmpty(int i) const { return entry(i).empty(); }
};

// The part of the gesture that lasts from a press to its release.
struct GestureState {
    int targetCell = -1;    // TargetCell: the cell of the last press, -1 for none
    bool dragging = false;  // a press on a cell that holds a capture; it only selects the pointer shape
};

enum class PointerShape { Unchanged, Hand, Arrow };

// What the main window carries out, in this order: the list's top (and the thumbnails redrawn from it), the
// four-still list writes, the selected capture, stopping the player, then the redraws and the player calls.
struct NavigationAction {
    std::optional<int> listTop;                           // new ListTop; redraw the thumbnails from it
    std::vector<std::pair<int, std::string>> fourStills;  // FourStillList entry i = relative path, in order
    std::optional<std::string> selectedCapture;           // new SelectedCapture
    bool stopPlayer = false;                              // clear PlayerRun
    int showFourStills = 0;                               // ShowFourStills(mask) when not 0
    std::optional<std::string> showSingleStill;           // ShowSingleStill(relative path)
    std::optional<std::string> openCapture;               // a recording (relative path) for the player
    bool togglePlay = false;                              // pause or resume the player
    PointerShape pointer = PointerShape::Unchanged;

    // Whether the library or the player changes (the pointer shape aside).
    bool changesSomething() const;
    bool operator==(const NavigationAction&) const = default;
};

// Opening a capture: a recording goes to the player; a still becomes the selected capture, shown alone, and
// any playing clip is stopped.
NavigationAction OpenCaptureAction(const std::string& relativePath);

// Whether a cell holds no capture as far as the gestures are concerned: a slot's list entry, a pane's
// four-still entry, and for the view the clip in the player in Playback and the selected capture otherwise.
// -1 and every other number hold nothing to test and count as not empty.
bool GestureCellEmpty(const NavigationContext& context, int cell);

// ListTop after a wheel notch over a slot: one entry on (delta < 0, the wheel turned towards the user) or
// back, never below 0, and back one again when that entry is empty, so the last entry stops in slot 0.
int WheelListTop(const NavigationContext& context, int delta);

// ListTop after dragging from slot `from` to slot `to`: five entries per slot, upwards showing later
// entries; never below 0, and back in steps of five while the top entry is empty.
int DragListTop(const NavigationContext& context, int from, int to);

// The wheel at client point (x, y) with the signed wheel delta.
NavigationAction Wheel(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                       int delta);

// Left button pressed at (x, y): records the cell and starts a drag from a cell that holds a capture.
NavigationAction Press(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                       GestureState& state);

// Pointer motion: the hand stays while a drag holds a capture. leftHeld: the left button is still down.
NavigationAction Move(const NavigationContext& context, bool leftHeld, GestureState& state);

// Left button released at (x, y): ends the drag and carries out the gesture from the pressed cell.
NavigationAction Release(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                         GestureState& state);

}  // namespace library
