// The library's wheel and press-drag-release gestures, worked out on a 1280 x 720 window with a 640 x 480
// capture: slots 93 x 70 at pitch 71, panes 543 x 357 at (96, 2), (641, 2), (96, 361), (641, 361), and the
// picture (cell 14 in Playback and SingleStill) 672 x 504 at (304, 103), over parts of all four panes.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/navigation_rules.h"
#include "storage/capture_kinds.h"
#include "screen/layout.h"

using library::GestureState;
using library::NavigationAction;
using library::NavigationContext;
using library::PointerShape;
using screen::DisplayMode;

namespace library {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of NavigationAction; moved elsewhere, failed comparisons would fall back to the framework's
// generic output.
void PrintTo(const NavigationAction& a, std::ostream* os) {
    *os << "{";
    // The test is for presence, not for a nonzero value: a list top of 0 is a real instruction and
    // is printed, while an unset one is left out.
    if (a.listTop) *os << " listTop=" << *a.listTop;
    // The printed index is the place in the list of stills, not the cell number: 0 to 3 stand for
    // panes 10 to 13, and 4 is the spare place used in a swap.
    for (const auto& [i, rel] : a.fourStills) *os << " fourStill[" << i << "]=" << rel;
    if (a.selectedCapture) *os << " selected=" << *a.selectedCapture;
    if (a.stopPlayer) *os << " stopPlayer";
    // Printed as a bit mask, so 4 means pane 12 alone and 15 all four panes.
    if (a.showFourStills) *os << " showFourStills=" << a.showFourStills;
    if (a.showSingleStill) *os << " showSingleStill=" << *a.showSingleStill;
    if (a.openCapture) *os << " openCapture=" << *a.openCapture;
    if (a.togglePlay) *os << " togglePlay";
    *os << " pointer=" << static_cast<int>(a.pointer) << " }";
}
}  // namespace library

namespace {

// Test names from the rows' sentences: letters and digits, words joined by underscores.
template <class Case>
std::string RowName(const testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only letters, digits and underscores in a parameter name and wants it
    // non-empty and unique within the suite. Two rows whose sentences differ in punctuation alone
    // would therefore collide.
    std::string out;
    for (const char* p = info.param.name; *p; ++p) {
        const char ch = *p;
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        // A run of other characters gives one underscore, and none at the start: "Live: a click"
        // becomes "Live_a_click", and "an .mp4" becomes "an_mp4".
        if (alnum)
            out += ch;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

// The case tables below call Slot and Pane while they are being initialised, and both read this
// layout. Within one source file such objects are initialised in order of definition, so it has to
// stay above the tables.
const screen::LayoutResult kLayout = screen::Layout(1280, 720, 640, 480);

struct Point {
    int x = 0, y = 0;
};

// Dereferences the cell's rectangle without a check, so the cell must exist in this layout. Pane
// 10 at (96, 2) with 543 x 357 gives (96 + 271, 2 + 178) = (367, 180).
Point Centre(int cell) {
    const screen::Rect r = *kLayout.cellRects[static_cast<std::size_t>(cell)];
    return {r.x + r.w / 2, r.y + r.h / 2};
}
Point Slot(int k) {
    return Centre(k);
}
// In Playback and SingleStill these centres lie under the picture: (367, 180) is inside 304 to 975
// by 103 to 606. Rows in those modes that mean a pane itself use PaneBeside instead.
Point Pane(int cell) {
    return Centre(cell);
}
// Parts of the panes that the picture of Playback and SingleStill leaves uncovered.
Point PaneBeside(int cell) {
    // Each point is inside its pane but left of x = 304 or right of x = 975, the picture's edges.
    // Pane 13 is the default case, so a wrong cell number silently lands there.
    switch (cell) {
        case 10:
            return {150, 50};
        case 11:
            return {1100, 50};
        case 12:
            return {150, 700};
        default:
            return {1100, 700};
    }
}
// Pane 10 ends at x = 638 and pane 11 begins at 641, so x = 640 hits neither. A drop here tells
// the picture apart from a pane beneath it.
const Point kPicture{640, 354};  // the picture's centre: the gap between the panes lies under it
// Inside the picture and also inside pane 13, which begins at (641, 361); the counterpart to
// kPicture for drops that look beneath the picture.
const Point kPictureOverPane13{700, 500};
const Point kButtonColumn{1250, 700};  // outside every cell

// Entry i of a patient's list: stills, or a recording where asked.
std::string Name(int i, const char* extension = ".jpg") {
    char buffer[64];
    // Counting down from 99999999 makes names fall as the index rises: entry 0 ends in 99999999
    // and entry 8 in 99999991. The width of eight digits keeps all names equally long.
    std::snprintf(buffer, sizeof buffer, "2024/00001234202406%08d%s", 99999999 - i, extension);
    return buffer;
}

// Indices in recordings get the .wmv ending that sends a capture to the player. An index outside 0
// to n - 1 matches no entry and a repeated one changes nothing.
std::vector<std::string> Entries(int n, std::vector<int> recordings = {}) {
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i) {
        bool clip = false;
        for (int r : recordings) clip = clip || r == i;
        list.push_back(Name(i, clip ? ".wmv" : ".jpg"));
    }
    return list;
}

// Panes, selected capture and loaded clip keep their defaults, which the rows treat as empty;
// WithPanes, WithSelected and Playing add them where a row needs them.
NavigationContext Context(DisplayMode mode, int entries, int listTop = 0, std::vector<int> recordings = {}) {
    NavigationContext c;
    c.mode = mode;
    c.listTop = listTop;
    c.idFileList = Entries(entries, std::move(recordings));
    return c;
}

// The base of the expected results of a release: even a gesture that does nothing is expected to
// put the arrow back, so those rows say Arrow() and not {}.
NavigationAction Arrow() {
    NavigationAction a;
    a.pointer = PointerShape::Arrow;
    return a;
}

// ---------------------------------------------------------------------------------------------------------
// The wheel

struct WheelCase {
    const char* name;
    NavigationContext context;
    Point at;
    int delta;
    NavigationAction expected;
};

// Takes the context by value and returns it, so the helpers can be nested in a table row. Places 0
// to 3 belong to panes 10 to 13; the fifth is the spare one.
NavigationContext WithPanes(NavigationContext c, std::array<std::string, 5> panes) {
    c.fourStillList = std::move(panes);
    return c;
}
NavigationContext WithSelected(NavigationContext c, std::string selected) {
    c.selectedCapture = std::move(selected);
    return c;
}

// At either end of the list the rows still expect this action with the unchanged top, as in
// ListTop(11) for 12 entries, whereas a wheel turn in Live or outside the cells gives {}.
NavigationAction ListTop(int top) {
    NavigationAction a;
    a.listTop = top;
    return a;
}
// The pane number becomes a list index and a single bit: pane 12 gives index 2 and mask 1 << 2 =
// 4, so just that pane is redrawn. The selected capture stays untouched, unlike in ViewShows.
NavigationAction PaneGets(int pane, std::string rel) {
    NavigationAction a;
    a.fourStills.emplace_back(pane - 10, std::move(rel));
    a.showFourStills = 1 << (pane - 10);
    return a;
}
NavigationAction ViewShows(std::string rel) {
    NavigationAction a;
    // Copied here and moved on the next line; in the other order the selected capture would be
    // taken from a moved-from string.
    a.selectedCapture = rel;
    a.showSingleStill = std::move(rel);
    return a;
}

// The slot under the pointer does not matter for scrolling, but a pane steps from the capture it
// shows. A neighbour is therefore found by name in the list: an unknown name has none, and the two
// ends do not wrap round. An empty pane turned away from the user starts behind the end and gets
// entry 11 of 12.
const WheelCase kWheelCases[] = {
    {"towards the user over a slot scrolls one entry on", Context(DisplayMode::FourStills, 12, 0), Slot(4),
     -120, ListTop(1)},
    {"towards the user with the last entry in slot 0 the list stays",
     Context(DisplayMode::FourStills, 12, 11), Slot(0), -120, ListTop(11)},
    {"away from the user over a slot scrolls one entry back", Context(DisplayMode::Playback, 12, 5), Slot(9),
     120, ListTop(4)},
    {"away from the user at the top the list stays at 0", Context(DisplayMode::SingleStill, 12, 0), Slot(0),
     120, ListTop(0)},
    {"towards the user with an empty list the list stays at 0", Context(DisplayMode::FourStills, 0, 0),
     Slot(3), -120, ListTop(0)},
    {"a full list stops with its last entry, 9999, in slot 0", Context(DisplayMode::FourStills, 10000, 9999),
     Slot(0), -120, ListTop(9999)},
    {"over a slot in Live nothing happens", Context(DisplayMode::Live, 12, 3), Slot(2), -120, {}},
    {"over pane 12 showing entry 7 towards the user it shows entry 8, a recording",
     WithPanes(Context(DisplayMode::FourStills, 12, 0, {8}), {"", "", Name(7), "", ""}), Pane(12), -120,
     PaneGets(12, Name(8, ".wmv"))},
    {"over pane 12 showing entry 7 away from the user it shows entry 6",
     WithPanes(Context(DisplayMode::FourStills, 12), {"", "", Name(7), "", ""}), Pane(12), 120,
     PaneGets(12, Name(6))},
    {"over pane 13 showing the first entry away from the user nothing changes",
     WithPanes(Context(DisplayMode::FourStills, 12), {"", "", "", Name(0), ""}),
     Pane(13),
     120,
     {}},
    {"over pane 10 showing the last entry towards the user nothing changes",
     WithPanes(Context(DisplayMode::FourStills, 12), {Name(11), "", "", "", ""}),
     Pane(10),
     -120,
     {}},
    {"over a pane whose capture is not in the list nothing changes",
     WithPanes(Context(DisplayMode::FourStills, 12), {"2024/0000999920240101000000.jpg", "", "", "", ""}),
     Pane(10),
     -120,
     {}},
    {"over an empty pane away from the user the last entry comes in", Context(DisplayMode::FourStills, 12),
     Pane(11), 120, PaneGets(11, Name(11))},
    {"over a hidden pane in SingleStill nothing changes",
     WithSelected(WithPanes(Context(DisplayMode::SingleStill, 12), {Name(3), "", "", "", ""}), Name(3)),
     PaneBeside(10),
     -120,
     {}},
    {"over the view in SingleStill towards the user the next capture is shown",
     WithSelected(Context(DisplayMode::SingleStill, 12), Name(4)), kPicture, -120, ViewShows(Name(5))},
    {"over the view in SingleStill away from the user the previous capture is shown",
     WithSelected(Context(DisplayMode::SingleStill, 12), Name(4)), kPicture, 120, ViewShows(Name(3))},
    {"over the view in Playback nothing changes",
     WithSelected(Context(DisplayMode::Playback, 12), Name(4)),
     kPicture,
     -120,
     {}},
    {"outside every cell nothing changes", Context(DisplayMode::FourStills, 12, 3), kButtonColumn, -120, {}},
};

class WheelTest : public testing::TestWithParam<WheelCase> {};

// The whole action is compared, so a field set in addition to the expected ones fails the row too.
TEST_P(WheelTest, Acts) {
    const WheelCase& c = GetParam();
    EXPECT_EQ(library::Wheel(c.context, kLayout, c.at.x, c.at.y, c.delta), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, WheelTest, testing::ValuesIn(kWheelCases), RowName<WheelTest::ParamType>);

// A plain TEST, registered apart from the rows, which run under the prefix Rows. It feeds each
// result back in as the next top, so an error that builds up over several steps would show.
TEST(WheelTest, ScrollsTwelveEntriesOneByOneAndBack) {
    NavigationContext c = Context(DisplayMode::FourStills, 12);
    std::vector<int> tops;
    for (int i = 0; i < 14; ++i) {
        c.listTop = library::WheelListTop(c, -120);
        tops.push_back(c.listTop);
    }
    // The top may go as far as the last index, 11, which leaves one filled slot; the remaining
    // three of the fourteen steps stay there.
    EXPECT_EQ(tops, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11}));
    // Eleven steps lead from 11 back to 0 and the last two must not go below it.
    for (int i = 0; i < 13; ++i) c.listTop = library::WheelListTop(c, 120);
    EXPECT_EQ(c.listTop, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Scrolling by dragging from one slot to another

struct DragScrollCase {
    const char* name;
    int entries, listTop, from, to, expected;
};

// The top moves by five entries for each slot dragged, upwards to later entries: 6 to 2 gives 4 x
// 5 = 20. A top past the end goes back in fives until it meets an entry, so 9995 + 45 = 10040
// returns through 10000, one past the last index, to 9995. A negative result becomes 0.
const DragScrollCase kDragScrollCases[] = {
    {"slot 6 to slot 2 with 40 entries shows twenty entries later", 40, 0, 6, 2, 20},
    {"slot 6 to slot 2 with 12 entries falls back past 20 and 15 to 10", 12, 0, 6, 2, 10},
    {"slot 2 to slot 6 shows twenty entries earlier", 40, 25, 2, 6, 5},
    {"downwards past the top stops at 0", 40, 5, 1, 9, 0},
    {"with an empty list the top stays 0", 0, 0, 9, 0, 0},
    {"with one entry the top falls back to 0", 1, 0, 9, 0, 0},
    {"near the end of a full list it falls back to the last filled step", 10000, 9995, 9, 0, 9995},
};

class DragScrollTest : public testing::TestWithParam<DragScrollCase> {};

// DragListTop is called directly with slot numbers, without layout or gesture state; the release
// rows cover the way from pointer positions to this sum.
TEST_P(DragScrollTest, MovesTheTop) {
    const DragScrollCase& c = GetParam();
    EXPECT_EQ(library::DragListTop(Context(DisplayMode::FourStills, c.entries, c.listTop), c.from, c.to),
              c.expected)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, DragScrollTest, testing::ValuesIn(kDragScrollCases),
                         RowName<DragScrollTest::ParamType>);

// ---------------------------------------------------------------------------------------------------------
// Press: the target cell and the hand pointer

struct PressCase {
    const char* name;
    NavigationContext context;
    Point at;
    int targetCell;
    bool drag;
};

// Sets the loaded clip and leaves the mode alone. In Playback it is this clip, not the selected
// capture, that makes the picture draggable.
NavigationContext Playing(NavigationContext c, std::string clip) {
    c.playbackFile = std::move(clip);
    return c;
}

// A slot holds entry top + slot: with 12 entries and top 5, slot 8 would be entry 13, so it is
// empty. Where picture and pane overlap the picture is the target, and beside it the hidden pane
// is, though its capture cannot be dragged.
const PressCase kPressCases[] = {
    {"a thumbnail with an entry starts a drag in FourStills", Context(DisplayMode::FourStills, 12), Slot(3),
     3, true},
    {"a thumbnail past the last entry starts none", Context(DisplayMode::FourStills, 12, 5), Slot(8), 8,
     false},
    {"a filled pane starts a drag in FourStills",
     WithPanes(Context(DisplayMode::FourStills, 12), {"", Name(1), "", "", ""}), Pane(11), 11, true},
    {"an empty pane starts none", Context(DisplayMode::FourStills, 12), Pane(11), 11, false},
    {"the gap between the panes is the view, which starts no drag in FourStills",
     WithSelected(Context(DisplayMode::FourStills, 12), Name(0)), kPicture, 14, false},
    {"the picture with a clip loaded starts a drag in Playback",
     Playing(Context(DisplayMode::Playback, 12), "/save/2024/clip.wmv"), kPicture, 14, true},
    {"the picture without a clip starts none in Playback",
     WithSelected(Context(DisplayMode::Playback, 12), Name(0)), kPicture, 14, false},
    {"a hidden pane beside the picture is the target but starts no drag in Playback",
     WithPanes(Playing(Context(DisplayMode::Playback, 12), "/x.wmv"), {Name(0), "", "", "", ""}),
     PaneBeside(10), 10, false},
    {"the view with a selected capture starts a drag in SingleStill",
     WithSelected(Context(DisplayMode::SingleStill, 12), Name(2)), kPicture, 14, true},
    {"a thumbnail starts a drag in SingleStill", Context(DisplayMode::SingleStill, 12), Slot(0), 0, true},
    {"in Live there is no cell", Context(DisplayMode::Live, 12), Slot(0), -1, false},
    {"outside every cell there is no cell", Context(DisplayMode::FourStills, 12), kButtonColumn, -1, false},
};

class PressTest : public testing::TestWithParam<PressCase> {};

TEST_P(PressTest, RecordsTheCellAndTheDrag) {
    const PressCase& c = GetParam();
    // Starts with values that no row expects together, so a Press that left either field alone
    // would be noticed. Old state from an earlier gesture must not survive a new press.
    GestureState state{7, true};
    const NavigationAction a = library::Press(c.context, kLayout, c.at.x, c.at.y, state);
    EXPECT_EQ(state.targetCell, c.targetCell) << c.name;
    EXPECT_EQ(state.dragging, c.drag) << c.name;
    EXPECT_EQ(a.pointer, c.drag ? PointerShape::Hand : PointerShape::Unchanged) << c.name;
    // A press carries out nothing yet. This also has to hold for rows with the hand, so a change
    // of pointer does not count as changing something.
    EXPECT_FALSE(a.changesSomething()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, PressTest, testing::ValuesIn(kPressCases), RowName<PressTest::ParamType>);

// Move looks up the pressed cell again in the context it is given, so the hand follows what the
// list holds now and not what it held at the press.
TEST(MoveTest, KeepsTheHandWhileTheDraggedCellHoldsACapture) {
    NavigationContext c = Context(DisplayMode::FourStills, 12);
    GestureState state;
    library::Press(c, kLayout, Slot(3).x, Slot(3).y, state);
    EXPECT_EQ(library::Move(c, true, state).pointer, PointerShape::Hand);
    // The list changed under the drag (a new query): slot 3 is empty now and the hand goes.
    c.idFileList.resize(2);
    EXPECT_EQ(library::Move(c, true, state).pointer, PointerShape::Arrow);
    // Losing the capture alters the pointer but does not end the drag; that is left to the release
    // or to a move without the button.
    EXPECT_TRUE(state.dragging);
}

// When a release never arrives, the first move with the button up stands in for it: it restores
// the arrow and clears the drag, without carrying out any gesture.
TEST(MoveTest, AMoveWithoutTheButtonEndsALostDrag) {
    const NavigationContext c = Context(DisplayMode::FourStills, 12);
    GestureState state;
    library::Press(c, kLayout, Slot(3).x, Slot(3).y, state);
    EXPECT_EQ(library::Move(c, false, state).pointer, PointerShape::Arrow);
    EXPECT_FALSE(state.dragging);
    // With the drag gone, a later move with the button down must not bring the hand back; a new
    // press is needed for that.
    EXPECT_EQ(library::Move(c, true, state).pointer, PointerShape::Unchanged);
}

TEST(MoveTest, WithoutADragTheMoveLeavesThePointerAlone) {
    const NavigationContext c = Context(DisplayMode::FourStills, 12);
    GestureState state;
    library::Press(c, kLayout, Pane(12).x, Pane(12).y, state);  // an empty pane
    EXPECT_EQ(library::Move(c, true, state), NavigationAction{});
}

// ---------------------------------------------------------------------------------------------------------
// Press, drag and release between two cells

struct ReleaseCase {
    const char* name;
    NavigationContext context;
    Point from, to;
    NavigationAction expected;
};

// Opening a recording from a thumbnail sets neither the selected capture nor a stop of the player;
// a pane adds the selection, see PaneOpensItsRecording.
NavigationAction Open(std::string rel) {
    NavigationAction a = Arrow();
    a.openCapture = std::move(rel);
    return a;
}
// Stopping the player belongs to this result in all modes, also where no clip is loaded. As in
// ViewShows, the copy has to come before the move.
NavigationAction ShowAlone(std::string rel) {
    NavigationAction a = Arrow();
    a.selectedCapture = rel;
    a.stopPlayer = true;
    a.showSingleStill = std::move(rel);
    return a;
}
NavigationAction Scroll(int top) {
    NavigationAction a = Arrow();
    a.listTop = top;
    return a;
}
// The mask 15 is 1 + 2 + 4 + 8, all four panes, since leaving the picture uncovers all of them.
// The player is stopped when the gesture starts from Playback.
NavigationAction FourPanes(bool stop = false) {
    NavigationAction a = Arrow();
    a.showFourStills = 15;
    a.stopPlayer = stop;
    return a;
}
// Changes one pane but redraws all four, in contrast to the wheel's PaneGets, which redraws the
// one it changed.
NavigationAction Drop(int pane, std::string rel, bool stop = false) {
    NavigationAction a = FourPanes(stop);
    a.fourStills.emplace_back(pane - 10, std::move(rel));
    return a;
}
NavigationAction Toggle() {
    NavigationAction a = Arrow();
    a.togglePlay = true;
    return a;
}

// An absolute path that matches no entry of the list, so the rows can tell the loaded clip from a
// capture taken out of the list.
const std::string kClip = "/save/2024/0000123420240615103020.wmv";
// Pane 10 + i holds entry i under its .jpg name, and keeps it even where a row marks that entry as
// a recording; the list and the panes then differ on purpose.
const std::array<std::string, 5> kPanes = {Name(0), Name(1), Name(2), Name(3), ""};

NavigationContext PlaybackOf(int entries, int listTop = 0, std::vector<int> recordings = {}) {
    return WithPanes(Playing(Context(DisplayMode::Playback, entries, listTop, std::move(recordings)), kClip),
                     kPanes);
}
NavigationContext FourStillsOf(int entries, int listTop = 0, std::vector<int> recordings = {}) {
    return WithPanes(Context(DisplayMode::FourStills, entries, listTop, std::move(recordings)), kPanes);
}
// The selected capture is Name(2), the same as in pane 12. Without a selection the view is not
// clickable, which one row checks by building its context by hand.
NavigationContext SingleOf(int entries, int listTop = 0, std::vector<int> recordings = {}) {
    return WithSelected(
        WithPanes(Context(DisplayMode::SingleStill, entries, listTop, std::move(recordings)), kPanes),
        Name(2));
}

NavigationAction PaneOpensItsRecording() {
    NavigationAction a = Open("2024/clip.wmv");
    a.selectedCapture = "2024/clip.wmv";
    return a;
}
// The order is part of the expectation: place 4 keeps pane 11's capture, pane 11 takes that of
// pane 12, and pane 12 gets the kept one. Without the first step Name(1) would be overwritten
// before it was used.
NavigationAction Swap() {
    NavigationAction a = FourPanes();
    a.fourStills = {{4, Name(1)}, {1, Name(2)}, {2, Name(1)}};
    return a;
}

// A drop on the picture depends on the mode: Playback looks for the pane beneath and does nothing
// over the gap, while SingleStill shows or plays the capture itself. A drop beside the picture
// fills the hidden pane in both. Dragging a pane or the picture onto a thumbnail does nothing.
const ReleaseCase kReleaseCases[] = {
    // Playback
    {"Playback: a click on a thumbnail recording plays it", PlaybackOf(12, 0, {2}), Slot(2), Slot(2),
     Open(Name(2, ".wmv"))},
    {"Playback: a click on a thumbnail still stops the clip and shows the still alone", PlaybackOf(12, 3),
     Slot(2), Slot(2), ShowAlone(Name(5))},
    {"Playback: a click on the picture pauses or resumes the clip", PlaybackOf(12), kPicture, kPicture,
     Toggle()},
    {"Playback: a click on the picture with no clip loaded does nothing",
     WithSelected(Context(DisplayMode::Playback, 12), Name(0)), kPicture, kPicture, Arrow()},
    {"Playback: a click beside the picture on a hidden pane stops the clip and shows the four panes",
     PlaybackOf(12), PaneBeside(12), PaneBeside(12), FourPanes(true)},
    {"Playback: a click beside the picture on an empty hidden pane does nothing",
     Playing(Context(DisplayMode::Playback, 12), kClip), PaneBeside(12), PaneBeside(12), Arrow()},
    {"Playback: a thumbnail dropped beside the picture on pane 11 goes there and the clip stops",
     PlaybackOf(12, 2), Slot(4), PaneBeside(11), Drop(11, Name(6), true)},
    {"Playback: a thumbnail dropped on the picture lands on the hidden pane beneath", PlaybackOf(12), Slot(1),
     kPictureOverPane13, Drop(13, Name(1), true)},
    {"Playback: a thumbnail dropped on the picture where no pane lies beneath does nothing", PlaybackOf(12),
     Slot(1), kPicture, Arrow()},
    {"Playback: a thumbnail dropped outside every cell does nothing", PlaybackOf(12), Slot(1), kButtonColumn,
     Arrow()},
    {"Playback: dragging slot 6 to slot 2 scrolls twenty entries on", PlaybackOf(40), Slot(6), Slot(2),
     Scroll(20)},
    {"Playback: dragging the picture onto a thumbnail does nothing", PlaybackOf(12), kPicture, Slot(3),
     Arrow()},
    {"Playback: a click on an empty thumbnail does nothing", PlaybackOf(12, 5), Slot(9), Slot(9), Arrow()},
    // FourStills
    {"FourStills: a click on a thumbnail still shows it alone", FourStillsOf(12, 1), Slot(0), Slot(0),
     ShowAlone(Name(1))},
    {"FourStills: a click on a thumbnail recording plays it", FourStillsOf(12, 0, {4}), Slot(4), Slot(4),
     Open(Name(4, ".wmv"))},
    {"FourStills: a click on a pane still shows it alone", FourStillsOf(12), Pane(12), Pane(12),
     [] {
         // Spelled out because this click expects no stopPlayer, which ShowAlone would set.
         NavigationAction a = Arrow();
         a.selectedCapture = Name(2);
         a.showSingleStill = Name(2);
         return a;
     }()},
    {"FourStills: a click on a pane recording plays it and makes it the selected capture",
     WithPanes(Context(DisplayMode::FourStills, 12), {"", "2024/clip.wmv", "", "", ""}), Pane(11), Pane(11),
     PaneOpensItsRecording()},
    {"FourStills: a click on a pane holding an .mp4 shows it alone, not in the player",
     WithPanes(Context(DisplayMode::FourStills, 12), {"", "", "", "2024/clip.mp4", ""}), Pane(13), Pane(13),
     ShowAlone("2024/clip.mp4")},
    {"FourStills: a click on an empty pane does nothing", Context(DisplayMode::FourStills, 12), Pane(10),
     Pane(10), Arrow()},
    {"FourStills: slot 3 dragged onto pane 11 with ListTop 5 puts entry 8 there", FourStillsOf(12, 5),
     Slot(3), Pane(11), Drop(11, Name(8))},
    {"FourStills: pane 11 dragged onto pane 12 swaps them through entry 4", FourStillsOf(12), Pane(11),
     Pane(12), Swap()},
    {"FourStills: a pane dragged onto an empty pane moves there and leaves its own empty",
     WithPanes(Context(DisplayMode::FourStills, 12), {Name(0), "", "", "", ""}), Pane(10), Pane(13),
     [] {
         // The same three steps as in Swap, with an empty partner: the source pane receives the
         // empty string from pane 13, which is how a swap turns into a move.
         NavigationAction a = FourPanes();
         a.fourStills = {{4, Name(0)}, {0, ""}, {3, Name(0)}};
         return a;
     }()},
    {"FourStills: dragging slot 6 to slot 2 with 12 entries ends at 10", FourStillsOf(12), Slot(6), Slot(2),
     Scroll(10)},
    {"FourStills: dragging slot 2 to slot 6 from ListTop 5 goes back to 0", FourStillsOf(40, 5), Slot(2),
     Slot(6), Scroll(0)},
    {"FourStills: a pane dragged onto a thumbnail does nothing", FourStillsOf(12), Pane(10), Slot(3),
     Arrow()},
    {"FourStills: a thumbnail dragged outside every cell does nothing", FourStillsOf(12), Slot(3),
     kButtonColumn, Arrow()},
    {"FourStills: a press outside every cell released on a thumbnail does nothing", FourStillsOf(12),
     kButtonColumn, Slot(3), Arrow()},
    // SingleStill
    {"SingleStill: a click on the view returns to the four panes", SingleOf(12), kPicture, kPicture,
     FourPanes()},
    {"SingleStill: a click on the view with no selected capture does nothing",
     WithPanes(Context(DisplayMode::SingleStill, 12), kPanes), kPicture, kPicture, Arrow()},
    {"SingleStill: a click beside the view on a hidden pane returns to the four panes", SingleOf(12),
     PaneBeside(10), PaneBeside(10), FourPanes()},
    {"SingleStill: a click on a thumbnail still shows it alone", SingleOf(12), Slot(7), Slot(7),
     ShowAlone(Name(7))},
    {"SingleStill: a thumbnail still dropped on the view is shown alone", SingleOf(12, 2), Slot(1), kPicture,
     ShowAlone(Name(3))},
    {"SingleStill: a thumbnail recording dropped on the view plays it", SingleOf(12, 0, {5}), Slot(5),
     kPicture, Open(Name(5, ".wmv"))},
    {"SingleStill: a thumbnail dropped beside the view on pane 12 goes there with the four panes",
     SingleOf(12), Slot(0), PaneBeside(12), Drop(12, Name(0))},
    {"SingleStill: dragging slot 9 to slot 0 with 12 entries falls back to 10", SingleOf(12), Slot(9),
     Slot(0), Scroll(10)},
    {"SingleStill: the view dragged onto a thumbnail does nothing", SingleOf(12), kPicture, Slot(2), Arrow()},
    // Live
    {"Live: a click on a thumbnail does nothing", Context(DisplayMode::Live, 12), Slot(2), Slot(2), Arrow()},
};

class ReleaseTest : public testing::TestWithParam<ReleaseCase> {};

// Runs the calls in the order of a real gesture. Press stores the source cell in the state, and
// Release works out the source from there, as it is given the end point alone.
TEST_P(ReleaseTest, CarriesOutTheGesture) {
    const ReleaseCase& c = GetParam();
    GestureState state;
    library::Press(c.context, kLayout, c.from.x, c.from.y, state);
    library::Move(c.context, true, state);
    EXPECT_EQ(library::Release(c.context, kLayout, c.to.x, c.to.y, state), c.expected) << c.name;
    // Checked for clicks, failed drops and rows that never started a drag alike: no release may
    // leave a drag behind for the next move.
    EXPECT_FALSE(state.dragging) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReleaseTest, testing::ValuesIn(kReleaseCases),
                         RowName<ReleaseTest::ParamType>);

// Slot 2 holds an entry here, so a release that judged by its end point alone would open it. The
// expected bare arrow shows that the stored source has to be a cell as well.
TEST(ReleaseTest, ATargetCellLeftByTheSliderIsNoLibraryCell) {
    // A press that grabbed the slider leaves -2; its release, if it reaches the cells at all, does nothing.
    GestureState state{-2, false};
    EXPECT_EQ(library::Release(PlaybackOf(12), kLayout, Slot(2).x, Slot(2).y, state), Arrow());
}

// ---------------------------------------------------------------------------------------------------------
// Opening a capture

TEST(OpenCaptureTest, RecordingsGoToThePlayerEverythingElseToTheView) {
    // The ending alone decides, as none of these files exists. The release rows rely on it: a
    // pane's .wmv goes to the player and its .mp4 to the view.
    EXPECT_TRUE(storage::OpensInPlayer("2024/0000123420240615103020.wmv"));
    EXPECT_TRUE(storage::OpensInPlayer("2024/0000123420240615103020.avi"));
    EXPECT_FALSE(
        storage::OpensInPlayer("2024/0000123420240615103020.WMV"));  // case-sensitive, as every type test
    EXPECT_FALSE(storage::OpensInPlayer("2024/0000123420240615103020.mp4"));
    EXPECT_FALSE(storage::OpensInPlayer("2024/0000123420240615103020.JPG"));
}

}  // namespace
