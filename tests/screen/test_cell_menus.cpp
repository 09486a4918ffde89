// The cells' right-click menus and the reference menu: which menu a cell offers and what each shows.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/cell_menus.h"

namespace {

using screen::DisplayMode;

// One row of the offer table: the arguments of CellMenuFor in call order, then the menu id
// expected back, where 0 stands for no menu at all.
struct OfferCase {
    const char* sentence;
    DisplayMode mode;
    int cell;
    bool empty;
    bool temporary;
    int menu;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OfferCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.sentence;
}

class CellMenuOffer : public testing::TestWithParam<OfferCase> {};

TEST_P(CellMenuOffer, OffersTheMenuOfItsCellAndMode) {
    const OfferCase& c = GetParam();
    EXPECT_EQ(screen::CellMenuFor(c.mode, c.cell, c.empty, c.temporary), c.menu);
}

// Cells 0 to 9 are slots, 10 to 13 panes and 14 the view. The mode decides which of the
// overlapping ones answer: pane 11 gives 147 in FourStills, while pane 13 gives 0 in Playback,
// where the view gives 156 instead. The empty and temporary flags each turn an offer into 0.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellMenuOffer,
    testing::Values(
        OfferCase{"a filled slot offers delete only", DisplayMode::FourStills, 3, false, false, 155},
        OfferCase{"a filled slot in Playback too", DisplayMode::Playback, 0, false, false, 155},
        OfferCase{"an empty slot offers nothing", DisplayMode::FourStills, 9, true, false, 0},
        OfferCase{"a temporary recording offers nothing", DisplayMode::FourStills, 1, false, true, 0},
        OfferCase{"a pane in FourStills", DisplayMode::FourStills, 11, false, false, 147},
        OfferCase{"the view in FourStills", DisplayMode::FourStills, 14, false, false, 147},
        OfferCase{"a hidden pane in SingleStill", DisplayMode::SingleStill, 10, false, false, 0},
        OfferCase{"a hidden pane in Playback", DisplayMode::Playback, 13, false, false, 0},
        OfferCase{"the view in SingleStill", DisplayMode::SingleStill, 14, false, false, 156},
        OfferCase{"the view in Playback", DisplayMode::Playback, 14, false, false, 156},
        OfferCase{"the view playing a temporary recording", DisplayMode::Playback, 14, false, true, 0},
        OfferCase{"no cell", DisplayMode::FourStills, -1, false, false, 0},
        OfferCase{"the slider is no library cell", DisplayMode::Playback, -2, false, false, 0},
        OfferCase{"nothing in Live", DisplayMode::Live, 14, false, false, 0}));

// Ten names in category order. The fourth holds an '&' on purpose, so the expected rows can show
// that it comes out doubled in the menu.
std::array<std::string, 10> Names() {
    return {"耳", "喉頭", "咽頭", "Nose & sinus", "s4", "s5", "s6", "s7", "s8", "その他"};
}

// A menu as text: "-" for a separator, "*" after a checked item, "id text" for an item, a submenu's rows
// indented under its title.
std::vector<std::string> RenderMenu(const std::vector<screen::MenuItem>& items, const std::string& indent = "") {
    std::vector<std::string> rows;
    for (const auto& item : items) {
        if (item.separator) {
            rows.push_back(indent + "-");
            continue;
        }
        // A submenu's title is written without its id, so the comparisons cover the ids of its
        // entries but not that of the title.
        if (!item.submenu.empty()) {
            rows.push_back(indent + item.text + " >");
            // The recursion passes an indent two spaces deeper, which is how the entry for 耳
            // becomes "  32847 耳*" below its title.
            for (const std::string& row : RenderMenu(item.submenu, indent + "  ")) rows.push_back(row);
            continue;
        }
        rows.push_back(indent + std::to_string(item.id) + " " + item.text + (item.checked ? "*" : ""));
    }
    return rows;
}

// The ids follow the category order but have gaps: 32847, 32849, then 32858 to 32865. Only the
// first category carries the check mark.
const std::vector<std::string> kReferenceSubmenu = {
    "参照ファイルに設定 >", "  32847 耳*",       "  32849 喉頭",  "  32858 咽頭",
    "  32859 Nose && sinus", "  32860 s4",     "  32861 s5",    "  32862 s6",
    "  32863 s7",           "  32864 s8",      "  32865 その他",
};

// The first list is taken by value, so the caller's copy stays as it was and can be the start of a
// second expected menu.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CellMenuItems, SlotMenuHoldsOnlyDelete) {
    EXPECT_EQ(RenderMenu(screen::CellMenuItems(155, Names())), std::vector<std::string>{"32788 削除、ゴミ箱へ(&D)"});
}

TEST(CellMenuItems, FourStillsMenuEndsWithCancelAndViewMenuLacksIt) {
    const std::vector<std::string> head = {"32788 削除、ゴミ箱へ(&D)", "32789 画像のIDで検索",
                                           "32787 画像の日付で検索", "32790 画像IDの変更", "32785 別名で保存"};
    // Menu 147 is the shared head, the submenu and one closing row; menu 156 is the same without
    // that row.
    EXPECT_EQ(RenderMenu(screen::CellMenuItems(147, Names())),
              Concat(Concat(head, kReferenceSubmenu), {"32786 画像表示の取り消し"}));
    EXPECT_EQ(RenderMenu(screen::CellMenuItems(156, Names())), Concat(head, kReferenceSubmenu));
    // The submenu is the popup's sixth entry.
    EXPECT_EQ(screen::CellMenuItems(156, Names())[5].text, "参照ファイルに設定");
    // CellMenuFor returns 0 where a cell has no menu, and that id must yield an empty list.
    EXPECT_TRUE(screen::CellMenuItems(0, Names()).empty());
}

TEST(CellMenuItems, WithAnArchiveSetAPaneAndTheViewCanSendAgain) {
    const std::string again = "32902 send to the archive again";
    // The third argument adds the send-again row at the very end, after the cancel row of menu
    // 147. Calls that leave it out get the lists without it.
    EXPECT_EQ(RenderMenu(screen::CellMenuItems(147, Names(), true)).back(), again);
    EXPECT_EQ(RenderMenu(screen::CellMenuItems(156, Names(), true)).back(), again);
    EXPECT_EQ(RenderMenu(screen::CellMenuItems(155, Names(), true)), RenderMenu(screen::CellMenuItems(155, Names())));
}

TEST(ReferenceMenuItems, NamesTheCategoriesThenAllFiles) {
    // These ids differ from those of the submenu for the same names, and no row is checked here.
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(RenderMenu(screen::ReferenceMenuItems(Names())),
              (std::vector<std::string>{"32840 耳", "32845 喉頭", "32833 咽頭", "32834 Nose && sinus", "32835 s4",
                                        "32836 s5", "32837 s6", "32838 s7", "32839 s8", "32841 その他", "-",
                                        "32886 All files"}));
}

}  // namespace
