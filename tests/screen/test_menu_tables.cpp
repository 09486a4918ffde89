// The menu button's popups: which rows each shows, with which texts and check marks; and the modes in which
// the window's commands are enabled, never greying out an item a popup shows.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/cell_menus.h"
#include "screen/command_modes.h"
#include "screen/layout.h"
#include "screen/menu_item_commands.h"
#include "screen/menu_tables.h"

namespace {

using screen::DisplayMode;
using Rows = std::vector<std::string>;

// A popup as text: "-" for a separator, "*" after a checked item, the command id before each camera name.
Rows Render(const std::vector<screen::MenuItem>& items) {
    // Unlike a cell's menu, this popup is flattened to one level: a submenu would show as its
    // title only.
    Rows rows;
    for (const auto& item : items) {
        if (item.separator) {
            rows.push_back("-");
            continue;
        }
        // Only camera rows carry their id, since their texts come from the devices and the id is
        // what ties a name to its position. The ids of the fixed rows are compared in a test of
        // their own.
        std::string row = item.check == screen::MenuCheck::Camera ? std::to_string(item.id) + " " : "";
        rows.push_back(row + item.text + (item.checked ? "*" : ""));
    }
    return rows;
}

const std::string kAbout = "バージョン情報 Vistrel(&A)...";

// The inputs of the Live popup and its expected rows. The current camera is a zero-based index
// into the names, so 1 checks the second one.
struct LiveCase {
    const char* sentence;
    std::vector<std::string> names;
    int current;
    // The setting as stored text: "0" checks the OFF row, while both "1" and "01" check the ON
    // row, so it is not matched literally against "1".
    std::string interlace;
    Rows rows;
};

// Puts the sentence into the test listing and failure output; these cases have no name generator
// and are otherwise known by index only.
void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.sentence;
}

class LiveMenuTable : public ::testing::TestWithParam<LiveCase> {};

TEST_P(LiveMenuTable, ShowsTheCamerasByNameWithTheCurrentOneChecked) {
    const LiveCase& c = GetParam();
    EXPECT_EQ(Render(screen::MenuButtonItems(DisplayMode::Live, c.interlace, c.names, c.current)), c.rows)
        << c.sentence;
}

// A camera's id is 32891 plus its index, so index 4 gives 32895, the last one offered. Names
// beyond the fifth are dropped. A current index without a row checks nothing, be it 3 with two
// cameras or 5 with six. With no cameras the separators on both sides of their place stay, which
// gives two in a row.
INSTANTIATE_TEST_SUITE_P(
    MenuButton, LiveMenuTable,
    ::testing::Values(LiveCase{"two cameras, the second current",
                               {"USB Camera", "Capture Card"},
                               1,
                               "0",
                               {"Deinterlace OFF*", "Deinterlace ON", "-", "32891 USB Camera",
                                "32892 Capture Card*", "-", "Help", "-", kAbout}},
                      LiveCase{"no camera: the deinterlace items, Help and the about item only",
                               {},
                               0,
                               "1",
                               {"Deinterlace OFF", "Deinterlace ON*", "-", "-", "Help", "-", kAbout}},
                      LiveCase{"seven cameras: the first five",
                               {"a", "b", "c", "d", "e", "f", "g"},
                               4,
                               "0",
                               {"Deinterlace OFF*", "Deinterlace ON", "-", "32891 a", "32892 b", "32893 c",
                                "32894 d", "32895 e*", "-", "Help", "-", kAbout}},
                      LiveCase{"current camera 3 with only two present checks none",
                               {"a", "b"},
                               3,
                               "0",
                               {"Deinterlace OFF*", "Deinterlace ON", "-", "32891 a", "32892 b", "-", "Help",
                                "-", kAbout}},
                      LiveCase{"a camera number outside 0 ... 4 checks none",
                               {"a", "b", "c", "d", "e", "f"},
                               5,
                               "0",
                               {"Deinterlace OFF*", "Deinterlace ON", "-", "32891 a", "32892 b", "32893 c",
                                "32894 d", "32895 e", "-", "Help", "-", kAbout}},
                      LiveCase{"a '&' in a device name is shown, not taken as a shortcut",
                               {"Tom & Jerry Cam"},
                               0,
                               "01",
                               {"Deinterlace OFF", "Deinterlace ON*", "-", "32891 Tom && Jerry Cam*", "-",
                                "Help", "-", kAbout}},
                      LiveCase{"the stand-in source is the one camera",
                               {"Test pattern"},
                               0,
                               "0",
                               {"Deinterlace OFF*", "Deinterlace ON", "-", "32891 Test pattern*", "-", "Help",
                                "-", kAbout}}));

TEST(MenuButton, OutsideLiveShowsTheGeneralMenuAndNoCameras) {
    // A camera name is passed in below but must not turn up in these rows, and the about row has
    // to come last as it does in Live.
    const Rows general = {"Deinterlace OFF*",
                          "Deinterlace ON",
                          "-",
                          "印刷:全４(Excel)",
                          "印刷:左２(Excel)",
                          "印刷:上２(Excel)",
                          "-",
                          "Restore",
                          "Backup",
                          "BackupFolder設定",
                          "-",
                          "保存Folder変更",
                          "-",
                          "参照項目名設定",
                          "-",
                          "Archive (DICOM)...",
                          "-",
                          "Help",
                          "-",
                          kAbout};
    for (DisplayMode mode : {DisplayMode::Playback, DisplayMode::FourStills, DisplayMode::SingleStill})
        EXPECT_EQ(Render(screen::MenuButtonItems(mode, "0", {"USB Camera"}, 0)), general);
    // A mode value other than the four displayed ones gives an empty popup instead of falling back
    // to one of the menus.
    EXPECT_TRUE(screen::MenuButtonItems(static_cast<DisplayMode>(7), "0", {}, 0).empty());
}

TEST(MenuButton, TheGeneralMenusCommandsAreThoseOfTheirHandlers) {
    std::vector<int> ids;
    for (const auto& item : screen::GeneralMenuItems()) ids.push_back(item.id);
    // Separators have id 0, and the twenty entries line up by position with the rows of the
    // general menu: the first is Deinterlace OFF with 32890, the second ON with 32888. Moving a
    // row means moving its id here too.
    EXPECT_EQ(ids, (std::vector<int>{32890, 32888, 0, 32807, 32808, 32811, 0, 32883, 32825, 32828, 0, 32898,
                                     0, 32867, 0, 32901, 0, 32884, 0, 16}));
}

// A command, the mode it is tried in, and whether it may run there.
struct EnabledCase {
    const char* sentence;
    DisplayMode mode;
    screen::Command command;
    bool enabled;
};

// The cases are named by number, so this is what links a failing number to its sentence.
void PrintTo(const EnabledCase& c, std::ostream* os) {
    *os << c.sentence;
}

class CommandEnabledIn : public testing::TestWithParam<EnabledCase> {};

TEST_P(CommandEnabledIn, RunsOnlyWhereItHasSomethingToWorkOn) {
    const EnabledCase& c = GetParam();
    EXPECT_EQ(screen::CommandEnabled(c.mode, c.command), c.enabled) << c.sentence;
}

using screen::Command;
// Most commands are tried in a mode that allows them and in one that does not, so a rule that
// always gives the same answer would fail. This rule is separate from the key table: F1 maps to
// StartExamination in Live, yet the command is disabled there. The generator builds names such as
// case0 because GoogleTest accepts only letters, digits and underscores in them, which rules out
// the sentences.
INSTANTIATE_TEST_SUITE_P(
    Modes, CommandEnabledIn,
    testing::Values(
        EnabledCase{"F1 in Live starts no second examination", DisplayMode::Live, Command::StartExamination, false},
        EnabledCase{"F1 in the four stills starts one", DisplayMode::FourStills, Command::StartExamination, true},
        EnabledCase{"the set-ID button waits for the end of Live", DisplayMode::Live, Command::SelectId, false},
        EnabledCase{"the set-ID button chooses a patient in Playback", DisplayMode::Playback, Command::SelectId,
                    true},
        EnabledCase{"the stop button ends the recording in Live", DisplayMode::Live, Command::PlayLastRecording,
                    true},
        EnabledCase{"outside Live there is no recording to end", DisplayMode::SingleStill,
                    Command::PlayLastRecording, false},
        EnabledCase{"a camera is chosen in Live", DisplayMode::Live, Command::SelectCamera5, true},
        EnabledCase{"and only there", DisplayMode::Playback, Command::SelectCamera1, false},
        EnabledCase{"Space plays the clip in Playback", DisplayMode::Playback, Command::TogglePlay, true},
        EnabledCase{"there is no clip to play in the four stills", DisplayMode::FourStills, Command::TogglePlay,
                    false},
        EnabledCase{"the arrows step only in Playback", DisplayMode::Live, Command::StepLeft, false},
        EnabledCase{"the trim button cuts the clip in Playback", DisplayMode::Playback, Command::TrimSave, true},
        EnabledCase{"nothing to trim in a still", DisplayMode::SingleStill, Command::TrimSave, false},
        EnabledCase{"the still button works in every mode", DisplayMode::FourStills, Command::RequestStill, true},
        EnabledCase{"delete works in every mode", DisplayMode::Live, Command::DeleteCapture, true},
        EnabledCase{"exit works in every mode", DisplayMode::Live, Command::Exit, true}),
    [](const testing::TestParamInfo<EnabledCase>& param) { return "case" + std::to_string(param.index); });

// Appends to the list it is given, so several popups can be gathered into one. The text travels
// with the id only to make failure messages readable.
void CollectItemIds(const std::vector<screen::MenuItem>& items, std::vector<std::pair<int, std::string>>& out) {
    for (const auto& item : items) {
        // A separator runs no command; its id of 0 would otherwise be looked up as one and fail
        // the check for None.
        if (item.separator) continue;
        // A submenu's title only opens the submenu, so its entries are collected in its place.
        if (!item.submenu.empty()) {
            CollectItemIds(item.submenu, out);
            continue;
        }
        out.emplace_back(item.id, item.text);
    }
}

// The window greys out an item whose command is disabled: every item of every popup a mode can show runs a
// command enabled in that mode, so the popups look the same whatever the rules.
TEST(CommandEnabled, EveryItemAModesPopupsShowRunsAnEnabledCommand) {
    // Five names fill all the camera rows the Live popup can hold, so each camera command gets
    // checked.
    const std::vector<std::string> cameras = {"One", "Two", "Three", "Four", "Five"};
    const std::array<std::string, screen::kReferenceCategories> names{};
    for (DisplayMode mode :
         {DisplayMode::Live, DisplayMode::Playback, DisplayMode::FourStills, DisplayMode::SingleStill}) {
        std::vector<std::pair<int, std::string>> shown;
        CollectItemIds(screen::MenuButtonItems(mode, "0", cameras, 0), shown);
        // The reference menu takes no mode, so its commands have to be enabled in all four.
        CollectItemIds(screen::ReferenceMenuItems(names), shown);
        for (int cell = 0; cell <= screen::kViewCell; ++cell) {
            // Menu id 0 ends the step for a cell without a menu. The cell counts as filled and not
            // temporary, because either flag would suppress its menu, and the archive argument is
            // true so that the send-again item is covered too.
            if (const int menuId = screen::CellMenuFor(mode, cell, false, false))
                CollectItemIds(screen::CellMenuItems(menuId, names, true), shown);
        }
        // With nothing collected the loop below would pass without checking a single item.
        ASSERT_FALSE(shown.empty());
        for (const auto& [id, text] : shown) {
            const Command command = screen::CommandOfMenuItem(id);
            // An id without a command yields None. Checking that separately tells a missing entry
            // in the id table apart from a command that is disabled in this mode.
            EXPECT_NE(command, Command::None) << text;
            EXPECT_TRUE(screen::CommandEnabled(mode, command)) << text << " in mode " << static_cast<int>(mode);
        }
    }
}

}  // namespace
