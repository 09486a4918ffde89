/*
 * Decides what a mouse gesture means without touching the lists, the window or the player: the
 * handlers read a NavigationContext and return a NavigationAction for the caller to carry out.
 * Press records the cell in the GestureState, Move follows with the pointer shape, and Release
 * pairs the recorded cell with the one under the pointer and hands both to the rules of the
 * current mode. The wheel works from a single point and keeps no state. Slot s stands for list
 * entry listTop + s, and positions past the filled entries read as empty.
 */
#include "library/navigation_rules.h"

#include "storage/capture_kinds.h"

namespace library {

namespace {

using screen::DisplayMode;

// NavigationContext::entry returns a reference, so its empty answer needs an object that outlives
// the call.
const std::string kEmpty;

bool IsSlot(int cell) {
    return screen::IsSlotCell(cell);
}
bool IsPane(int cell) {
    return screen::IsPaneCell(cell);
}

bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// The first list index holding `path`, counting the empty entries after the last filled one, so an empty
// path finds the first empty entry. -1 when no entry of the whole list matches.
int FirstIndexOf(const NavigationContext& context, const std::string& path) {
    const int filled = static_cast<int>(context.idFileList.size());
    for (int j = 0; j < filled && j < storage::kIdFileListSize; ++j)
        if (context.idFileList[static_cast<std::size_t>(j)] == path) return j;
    // With three filled entries an empty path gives 3; in a full list it gives -1.
    if (path.empty() && filled < storage::kIdFileListSize) return filled;
    return -1;
}

// One step through the list from the entry equal to `current`: towards the user the next entry if it is
// filled, away from the user the previous one. Nothing when `current` is not listed or no step is possible.
std::optional<std::string> Step(const NavigationContext& context, const std::string& current, int delta) {
    // An empty pane with a list of three starts at 3: away from the user it gets entry 2, the last
    // one, and towards the user nothing. A path listed twice steps from its first place.
    const int j = FirstIndexOf(context, current);
    if (j < 0) return std::nullopt;
    if (delta > 0) {
        if (j >= 1) return context.entry(j - 1);
        return std::nullopt;
    }
    if (!context.entryEmpty(j + 1)) return context.entry(j + 1);
    return std::nullopt;
}

// Adds opening a capture to the action.
void Open(NavigationAction& action, const std::string& relativePath) {
    // Only the fields that opening sets are taken over, so the arrow pointer already in the action
    // stays.
    NavigationAction open = OpenCaptureAction(relativePath);
    if (open.selectedCapture) action.selectedCapture = std::move(open.selectedCapture);
    action.stopPlayer = action.stopPlayer || open.stopPlayer;
    if (open.showSingleStill) action.showSingleStill = std::move(open.showSingleStill);
    if (open.openCapture) action.openCapture = std::move(open.openCapture);
}

// A thumbnail dropped somewhere that is not a slot: the first cell rectangle under the point decides, so a
// drop on the view of Playback or SingleStill lands on the hidden pane beneath it. Only a pane takes it.
bool DropOnPane(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y, int slot,
                NavigationAction& action) {
    const int k = screen::FirstCellAt(layout, x, y);
    if (!IsPane(k)) return false;
    // With listTop 10, slot 2 dropped on pane 11 writes entry 12 of the list to four-still entry
    // 1.
    action.fourStills.emplace_back(k - screen::kFirstPaneCell, context.entry(context.listTop + slot));
    action.showFourStills = screen::kAllPanes;
    return true;
}

void ReleaseInPlayback(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                       int d, int e, NavigationAction& action) {
    if (IsPane(d) && d == e) {
        // A click on the room around the picture leaves the clip for the four panes.
        action.stopPlayer = true;
        action.showFourStills = screen::kAllPanes;
        return;
    }
    if (e == screen::kViewCell && d == screen::kViewCell) {
        action.togglePlay = true;
        return;
    }
    if (IsSlot(e)) {
        if (d == e) {
            Open(action, context.entry(context.listTop + e));
        } else if (IsSlot(d)) {
            action.listTop = DragListTop(context, d, e);
        }
        return;
    }
    // The panes come up after the drop, so the clip has to stop; a drop that no pane takes leaves
    // it playing.
    if (IsSlot(d) && DropOnPane(context, layout, x, y, d, action)) action.stopPlayer = true;
}

void ReleaseInFourStills(const NavigationContext& context, int d, int e, NavigationAction& action) {
    // Equal slots and equal panes are sorted out first, so the pane-to-pane branch below has two
    // different panes.
    if (d == e && IsSlot(d)) {
        Open(action, context.entry(context.listTop + e));
    } else if (d == e && IsPane(d)) {
        const std::string& pane = context.fourStillList[static_cast<std::size_t>(d - screen::kFirstPaneCell)];
        action.selectedCapture = pane;
        // The test looks for .jpg anywhere in the path and minds the case; whatever fails it is
        // still sorted by Open into clip or still.
        if (Has(pane, ".jpg"))
            action.showSingleStill = pane;
        else
            Open(action, pane);  // a recording plays
    } else if (IsPane(e) && IsSlot(d)) {
        action.fourStills.emplace_back(e - screen::kFirstPaneCell, context.entry(context.listTop + d));
        action.showFourStills = screen::kAllPanes;
    } else if (IsPane(e) && IsPane(d)) {
        // The swap goes through entry 4, which keeps a copy of the dragged pane afterwards.
        const std::string& dragged =
            context.fourStillList[static_cast<std::size_t>(d - screen::kFirstPaneCell)];
        const std::string& target =
            context.fourStillList[static_cast<std::size_t>(e - screen::kFirstPaneCell)];
        // Dragging pane 10 holding a onto pane 12 holding b writes entry 4 = a, entry 0 = b, entry
        // 2 = a. The paths are copied into the action, and the context is not changed.
        action.fourStills.emplace_back(4, dragged);
        action.fourStills.emplace_back(d - screen::kFirstPaneCell, target);
        action.fourStills.emplace_back(e - screen::kFirstPaneCell, dragged);
        action.showFourStills = screen::kAllPanes;
    } else if (IsSlot(e) && IsSlot(d)) {
        action.listTop = DragListTop(context, d, e);
    }
}

void ReleaseInSingleStill(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                          int d, int e, NavigationAction& action) {
    const auto open = [&](int slot) { Open(action, context.entry(context.listTop + slot)); };
    if (d == e && IsSlot(d)) {
        open(e);
    } else if (d == e && (IsPane(d) || d == screen::kViewCell)) {
        action.showFourStills = screen::kAllPanes;
    } else if (e == screen::kViewCell && IsSlot(d)) {
        // Unlike in Playback, a thumbnail dropped on the view is opened here, as if it had been
        // clicked.
        open(d);
    } else if (IsSlot(e) && IsSlot(d)) {
        action.listTop = DragListTop(context, d, e);
    } else if (IsSlot(d)) {
        DropOnPane(context, layout, x, y, d, action);
    }
}

}  // namespace

const std::string& NavigationContext::entry(int i) const {
    // Callers pass positions such as j + 1 or a scrolled top unchecked, so both ends are tested
    // here. Without the negative test the cast below would turn -1 into a huge index.
    if (i < 0 || i >= storage::kIdFileListSize || i >= static_cast<int>(idFileList.size())) return kEmpty;
    return idFileList[static_cast<std::size_t>(i)];
}

bool NavigationAction::changesSomething() const {
    return listTop || !fourStills.empty() || selectedCapture || stopPlayer || showFourStills != 0 ||
           showSingleStill || openCapture || togglePlay;
}

NavigationAction OpenCaptureAction(const std::string& relativePath) {
    NavigationAction action;
    if (storage::OpensInPlayer(relativePath)) {
        action.openCapture = relativePath;
    } else {
        action.selectedCapture = relativePath;
        action.stopPlayer = true;
        action.showSingleStill = relativePath;
    }
    return action;
}

bool GestureCellEmpty(const NavigationContext& context, int cell) {
    if (IsSlot(cell)) return context.entryEmpty(context.listTop + cell);
    if (IsPane(cell)) return context.fourStillList[static_cast<std::size_t>(cell - 10)].empty();
    if (cell == screen::kViewCell)
        return context.mode == DisplayMode::Playback ? context.playbackFile.empty()
                                                     : context.selectedCapture.empty();
    // Cell -1 ends here too and so counts as not empty, which is why Release tests for it
    // separately.
    return false;
}

int WheelListTop(const NavigationContext& context, int delta) {
    int top = context.listTop + (delta < 0 ? 1 : -1);
    if (top < 0) top = 0;
    // With five entries and listTop 4, a turn towards the user gives 5, which is empty, and falls
    // back to 4. In an empty list 0 becomes -1 here and the last line lifts it to 0 again.
    if (context.entryEmpty(top)) top -= 1;
    return top < 0 ? 0 : top;
}

int DragListTop(const NavigationContext& context, int from, int to) {
    int top = context.listTop + 5 * (from - to);
    if (top < 0) top = 0;
    // With 12 entries and listTop 0, a drag from slot 3 to slot 0 gives 15, which is empty, then
    // 10, which is filled. In an empty list the steps run below 0 and the answer is 0.
    while (context.entryEmpty(top)) {
        top -= 5;
        if (top < 0) return 0;
    }
    return top;
}

NavigationAction Wheel(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                       int delta) {
    NavigationAction action;
    const int k = screen::HitTest(layout, x, y, context.mode);
    if (IsSlot(k)) {
        action.listTop = WheelListTop(context, delta);
    } else if (IsPane(k) && context.mode == DisplayMode::FourStills) {
        if (auto next =
                Step(context, context.fourStillList[static_cast<std::size_t>(k - screen::kFirstPaneCell)],
                     delta)) {
            action.fourStills.emplace_back(k - screen::kFirstPaneCell, std::move(*next));
            action.showFourStills = 1 << (k - screen::kFirstPaneCell);
        }
    } else if (k == screen::kViewCell && context.mode == DisplayMode::SingleStill) {
        if (auto next = Step(context, context.selectedCapture, delta)) {
            // Copied here and moved on the next line; the other way round the selection would get
            // a moved-from string.
            action.selectedCapture = *next;
            action.showSingleStill = std::move(*next);
        }
    }
    return action;
}

NavigationAction Press(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                       GestureState& state) {
    NavigationAction action;
    const int cell = screen::HitTest(layout, x, y, context.mode);
    // Recorded even when no drag starts, because Release works from this cell and does not look at
    // dragging.
    state.targetCell = cell;
    state.dragging = false;
    bool source = false;
    switch (context.mode) {
        case DisplayMode::Playback:
        case DisplayMode::SingleStill:
            source = IsSlot(cell) || cell == screen::kViewCell;
            break;
        case DisplayMode::FourStills:
            source = IsSlot(cell) || IsPane(cell);
            break;
        case DisplayMode::Live:
            break;
    }
    if (source && !GestureCellEmpty(context, cell)) {
        state.dragging = true;
        action.pointer = PointerShape::Hand;
    }
    return action;
}

NavigationAction Move(const NavigationContext& context, bool leftHeld, GestureState& state) {
    NavigationAction action;
    if (!state.dragging) return action;
    if (!leftHeld) {
        // The release went elsewhere (a dialog took the mouse): the drag is over.
        state.dragging = false;
        action.pointer = PointerShape::Arrow;
    } else {
        // Tested again on each motion, since the lists can change while the button is held.
        action.pointer =
            GestureCellEmpty(context, state.targetCell) ? PointerShape::Arrow : PointerShape::Hand;
    }
    return action;
}

NavigationAction Release(const NavigationContext& context, const screen::LayoutResult& layout, int x, int y,
                         GestureState& state) {
    NavigationAction action;
    // Cleared before the early return, so a release ends the drag and brings the arrow back even
    // when no gesture follows.
    state.dragging = false;
    action.pointer = PointerShape::Arrow;
    const int d = state.targetCell;
    if (d == -1 || GestureCellEmpty(context, d)) return action;
    const int e = screen::HitTest(layout, x, y, context.mode);
    switch (context.mode) {
        case DisplayMode::Playback:
            ReleaseInPlayback(context, layout, x, y, d, e, action);
            break;
        case DisplayMode::FourStills:
            ReleaseInFourStills(context, d, e, action);
            break;
        case DisplayMode::SingleStill:
            ReleaseInSingleStill(context, layout, x, y, d, e, action);
            break;
        case DisplayMode::Live:
            break;
    }
    return action;
}

}  // namespace library
