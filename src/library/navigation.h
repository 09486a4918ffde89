// The library's mouse navigation on the main window: the window hands its left-button press, pointer motion,
// left-button release and wheel (in its own client coordinates, after the playback slider had its chance)
// to a Navigator, which works the gesture out and carries it out on the lists, the cells and the player.
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include <Qt>

#include "library/navigation_rules.h"
#include "screen/layout.h"
#include "screen/mode_table.h"

namespace storage {
class FileIndex;
}

namespace library {

class LibraryViews;

// What the navigation needs from the main window and the player.
struct NavigatorHooks {
    std::function<screen::DisplayMode()> mode;               // DisplayMode
    std::function<std::string()> playbackFile;              // PlaybackFile (full path), "" when none
    std::function<void()> stopPlayer;                       // clear PlayerRun
    std::function<void(const std::string&)> openRecording;  // OpenCapture of a recording: play it
    std::function<void()> togglePlay;                       // pause, resume or restart the player
    std::function<void(Qt::CursorShape)> setCursor;         // the main window's pointer shape
};

class Navigator {
public:
    Navigator(LibraryViews& views, storage::FileIndex& index, NavigatorHooks hooks);

    // Left button pressed: TargetCell becomes the cell under the point (-1 in Live) and a press on a cell
    // that holds a capture shows the hand pointer until the release. Returns whether a drag started.
    bool mousePress(int x, int y, const screen::LayoutResult& layout);
    // Pointer motion: keeps the hand while the dragged cell still holds a capture.
    void mouseMove(int x, int y, Qt::MouseButtons buttons, const screen::LayoutResult& layout);
    // Left button released: the arrow returns and the gesture from the pressed cell is carried out (opening a
    // capture, a thumbnail dropped on a pane, two panes swapped, the list scrolled by five per slot, back to
    // the four panes, the picture's play and pause in Playback). Returns whether anything changed.
    bool mouseRelease(int x, int y, const screen::LayoutResult& layout);
    // The wheel with its signed vertical delta (negative: turned towards the user; 0, a sideways scroll, does
    // nothing). Returns whether anything changed; the event gets its default processing either way.
    bool wheel(int x, int y, int delta, const screen::LayoutResult& layout);
    // The playback slider took the release: the drag ends and the arrow returns, nothing else happens.
    void cancelDrag();

    bool dragging() const { return m_gesture.dragging; }

private:
    NavigationContext context() const;
    GestureState gesture() const;
    void keep(const GestureState& gesture);
    void carryOut(const NavigationAction& action);

    LibraryViews& m_views;
    storage::FileIndex& m_index;
    NavigatorHooks m_hooks;
    GestureState m_gesture;  // the target cell itself lives in the views' state
};

}  // namespace library
