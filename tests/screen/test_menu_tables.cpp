// The menu button's popups: which rows each shows, with which texts and check marks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/menu_tables.h"

namespace {

using screen::DisplayMode;
using Rows = std::vector<std::string>;

// A popup as text: "-" for a separator, "*" after a checked item, the command id before each camera name.
Rows Render(const std::vector<screen::MenuItem>& items) {
    Rows rows;
    for (const auto& item : items) {
        if (item.separator) {
            rows.push_back("-");
            continue;
        }
        std::string row = item.check == screen::MenuCheck::Camera ? std::to_string(item.id) + " " : "";
        rows.push_back(row + item.text + (item.checked ? "*" : ""));
    }
    return rows;
}

const std::string kAbout = "バージョン情報 Vistrel(&A)...";

struct LiveCase {
    const char* sentence;
    std::vector<std::string> names;
    int current;
    std::string interlace;
    Rows rows;
};

void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.sentence;
}

class LiveMenuTable : public ::testing::TestWithParam<LiveCase> {};

TEST_P(LiveMenuTable, ShowsTheCamerasByNameWithTheCurrentOneChecked) {
    const LiveCase& c = GetParam();
    EXPECT_EQ(Render(screen::MenuButtonItems(DisplayMode::Live, c.interlace, c.names, c.current)), c.rows)
        << c.sentence;
}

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
                          "Help",
                          "-",
                          kAbout};
    for (DisplayMode mode : {DisplayMode::Playback, DisplayMode::FourStills, DisplayMode::SingleStill})
        EXPECT_EQ(Render(screen::MenuButtonItems(mode, "0", {"USB Camera"}, 0)), general);
    EXPECT_TRUE(screen::MenuButtonItems(static_cast<DisplayMode>(7), "0", {}, 0).empty());
}

TEST(MenuButton, TheGeneralMenusCommandsAreThoseOfTheirHandlers) {
    std::vector<int> ids;
    for (const auto& item : screen::GeneralMenuItems()) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{32890, 32888, 0, 32807, 32808, 32811, 0, 32883, 32825, 32828, 0, 32898,
                                     0, 32867, 0, 32884, 0, 16}));
}

}  // namespace
