/*
 * Carries mouse events over to the lists, the cells and the player. The event handlers build a
 * fresh context from the index and the hooks, let a rule function decide, and pass the resulting
 * action to carryOut, which is where the lists and cells change. Press, motion and release also
 * work on a copy of the gesture, which keep stores back before the action runs; the wheel needs
 * none. cancelDrag stands apart and asks no rule.
 */
#include "library/navigation.h"

#include "library/views.h"
#include "storage/file_index.h"

namespace library {

Navigator::Navigator(LibraryViews& views, storage::FileIndex& index, NavigatorHooks hooks)
    : m_views(views), m_index(index), m_hooks(std::move(hooks)) {}

NavigationContext Navigator::context() const {
    storage::QueryResult q = m_index.Snapshot();
    NavigationContext c;
    // Without a mode hook the four panes are assumed.
    c.mode = m_hooks.mode ? m_hooks.mode() : screen::DisplayMode::FourStills;
    c.listTop = q.listTop;
    // Moved out of the local snapshot, not out of the index.
    c.idFileList = std::move(q.idFileList);
    c.fourStillList = std::move(q.fourStillList);
    c.selectedCapture = std::move(q.selectedCapture);
    if (m_hooks.playbackFile) c.playbackFile = m_hooks.playbackFile();
    return c;
}

// The target cell is shared with the right-click menu and every library command, so it stays in the views'
// state; the drag flag is the navigation's own.
GestureState Navigator::gesture() const {
    GestureState g = m_gesture;
    g.targetCell = m_views.state().targetCell;
    return g;
}

void Navigator::keep(const GestureState& gesture) {
    m_gesture = gesture;
    m_views.state().targetCell = gesture.targetCell;
}

bool Navigator::mousePress(int x, int y, const screen::LayoutResult& layout) {
    GestureState g = gesture();
    const NavigationAction action = Press(context(), layout, x, y, g);
    // Stored first, so whatever carryOut calls already sees the new target cell.
    keep(g);
    carryOut(action);
    return g.dragging;
}

void Navigator::mouseMove(int, int, Qt::MouseButtons buttons, const screen::LayoutResult&) {
    if (!m_gesture.dragging) return;  // no snapshot of the lists for every motion outside a drag
    GestureState g = gesture();
    const NavigationAction action = Move(context(), buttons.testFlag(Qt::LeftButton), g);
    keep(g);
    carryOut(action);
}

bool Navigator::mouseRelease(int x, int y, const screen::LayoutResult& layout) {
    GestureState g = gesture();
    const NavigationAction action = Release(context(), layout, x, y, g);
    keep(g);
    carryOut(action);
    return action.changesSomething();
}

bool Navigator::wheel(int x, int y, int delta, const screen::LayoutResult& layout) {
    // A tilt or horizontal swipe carries no vertical turn; it must not count as a notch away from the user.
    if (delta == 0) return false;
    const NavigationAction action = Wheel(context(), layout, x, y, delta);
    carryOut(action);
    return action.changesSomething();
}

// The target cell keeps its value; without a Release call no gesture is worked out from it.
void Navigator::cancelDrag() {
    m_gesture.dragging = false;
    if (m_hooks.setCursor) m_hooks.setCursor(Qt::ArrowCursor);
}

void Navigator::carryOut(const NavigationAction& action) {
    if (action.listTop) {
        m_index.SetListTop(*action.listTop);
        m_views.DrawThumbnailList(*action.listTop);
    }
    // The four-still entries are written before the redraw below, because ShowFourStills gets only
    // a mask and not the paths.
    for (const auto& [i, rel] : action.fourStills) m_index.SetFourStill(i, rel);
    if (action.selectedCapture) m_index.SetSelectedCapture(*action.selectedCapture);
    if (action.stopPlayer && m_hooks.stopPlayer) m_hooks.stopPlayer();
    if (action.showFourStills != 0) m_views.ShowFourStills(action.showFourStills);
    if (action.showSingleStill) m_views.ShowSingleStill(*action.showSingleStill);
    if (action.openCapture && m_hooks.openRecording) m_hooks.openRecording(*action.openCapture);
    if (action.togglePlay && m_hooks.togglePlay) m_hooks.togglePlay();
    if (m_hooks.setCursor) {
        // Unchanged matches neither test and leaves the cursor as it is.
        if (action.pointer == PointerShape::Hand) m_hooks.setCursor(Qt::PointingHandCursor);
        if (action.pointer == PointerShape::Arrow) m_hooks.setCursor(Qt::ArrowCursor);
    }
}

}  // namespace library
