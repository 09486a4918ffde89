/*
 * Feeds keypad entry, cursor, history, display and date functions with plain values and compares
 * what they return, without opening a dialog. The tables hold one case per row, and SCOPED_TRACE
 * puts the row's name into a failure message while the EXPECT checks let later rows still run.
 * State is carried in return values: the entry value or cursor from one call is handed to the
 * next, which is how key sequences and repeated steps are tested.
 */
#include "dialogs/keypad_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dialogs {
namespace {

KeypadKey Digit(int d) {
    return {KeypadAction::Digit, d};
}
const KeypadKey kC{KeypadAction::Backspace, 0};
const KeypadKey kAC{KeypadAction::ClearAll, 0};

// Folds the keys over the entry, each result being the input of the next key. From 12345678, C
// gives 1234567 and a following 9 gives 12345679.
int Type(int start, const std::vector<KeypadKey>& keys) {
    int value = start;
    for (const KeypadKey& key : keys) value = ApplyEntryKey(value, key);
    return value;
}

TEST(KeypadEntry, KeySequences) {
    struct Row {
        const char* name;
        int start;
        std::vector<KeypadKey> keys;
        int expected;
    };
    // The entry is a plain int, so 0 also stands for an empty entry and leading zeros leave no
    // trace. The limit follows the value's size, not the number of keys pressed: 9999999 still
    // takes a 9, while 12345678 takes nothing more until C or AC makes room.
    const std::vector<Row> rows = {
        {"nine digits keep the first eight",
         0,
         {Digit(1), Digit(2), Digit(3), Digit(4), Digit(5), Digit(6), Digit(7), Digit(8), Digit(9)},
         12345678},
        {"zero on an empty entry is not taken", 0, {Digit(0)}, 0},
        {"zero after a digit is taken", 0, {Digit(5), Digit(0)}, 50},
        {"leading zeros never count toward the eight",
         0,
         {Digit(0), Digit(0), Digit(1), Digit(2), Digit(3), Digit(4), Digit(5), Digit(6), Digit(7), Digit(8)},
         12345678},
        {"zero beyond the eighth digit is ignored", 12345678, {Digit(0)}, 12345678},
        {"digit on seven digits makes eight", 9999999, {Digit(9)}, 99999999},
        {"C drops the last digit", 123, {kC}, 12},
        {"C on an empty entry stays empty", 0, {kC}, 0},
        {"AC empties a full entry", 12345678, {kAC}, 0},
        {"C on a full entry makes room for one more digit", 12345678, {kC, Digit(9)}, 12345679},
        {"typing after AC starts afresh", 20240615, {kAC, Digit(2), Digit(0), Digit(2), Digit(4)}, 2024},
        {"full date ignores further digits", 20240615, {Digit(1), Digit(0)}, 20240615},
        {"a non-entry action leaves the value", 77, {{KeypadAction::Enter, 0}, {KeypadAction::Down, 0}}, 77},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Type(row.start, row.keys), row.expected);
    }
}

TEST(KeypadEntry, CursorWalksTenEntriesWithoutWrapping) {
    struct Row {
        const char* name;
        int cursor;
        bool down;
        CursorStep expected;
    };
    // Cursor 0 means no entry is selected, and the second member tells whether an entry is to be
    // loaded. The two ends differ: Down at 10 stays but still loads, Up at 0 stays and loads
    // nothing.
    const std::vector<Row> rows = {
        {"Down from none loads the first entry", 0, true, {1, true}},
        {"Down from nine loads the tenth", 9, true, {10, true}},
        {"Down at the tenth stays and reloads the tenth", 10, true, {10, true}},
        {"Up from the first goes to none and loads nothing", 1, false, {0, false}},
        {"Up at none stays at none", 0, false, {0, false}},
        {"Up from the tenth loads the ninth", 10, false, {9, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole CursorStep is compared, so a wrong load flag fails even when the cursor is
        // right.
        EXPECT_EQ(row.down ? StepCursorDown(row.cursor) : StepCursorUp(row.cursor), row.expected);
    }
}

TEST(KeypadEntry, DownTwelveTimesEndsAtTheTenthEntry) {
    int cursor = 0;
    // Only the cursor is fed back. The first ten steps go from 0 to 10 and the last two must stay
    // there.
    for (int i = 0; i < 12; ++i) cursor = StepCursorDown(cursor).cursor;
    EXPECT_EQ(cursor, 10);
}

// Ten zero-padded fields of eight digits with a comma between them, so field k begins at offset 9
// * (k - 1); the tenth begins at 81.
constexpr std::string_view kDefaultHistory =
    "00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999,00001000";

TEST(KeypadEntry, HistoryEntries) {
    struct Row {
        const char* name;
        std::string_view history;
        int k;
        std::optional<int> expected;
    };
    // A missing entry and an unreadable one differ: no field at that position gives nullopt, a
    // field without leading digits gives 0. Reading stops at the first non-digit, so "12-45678"
    // gives 12.
    const std::vector<Row> rows = {
        {"first entry of the default history", kDefaultHistory, 1, 111},
        {"tenth entry of the default history", kDefaultHistory, 10, 1000},
        {"an eight-digit ID", "87654321,00000001", 1, 87654321},
        {"entry past a short history is missing", "00001234", 2, std::nullopt},
        {"empty history holds no entry", "", 1, std::nullopt},
        {"entry cut short by the end of the text", "00000111,0042", 2, 42},
        {"a damaged field reads its leading digits only", "12-45678,x0000002", 1, 12},
        {"a field that starts with a non-digit reads 0", "00000111,x0000002", 2, 0},
        {"a minus sign is never read as a negative ID", "-1234567", 1, 0},
        {"position zero is no entry", kDefaultHistory, 0, std::nullopt},
        {"position eleven is no entry", std::string(kDefaultHistory) + ",00002000", 11, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryEntry(row.history, row.k), row.expected);
    }
}

TEST(KeypadEntry, DisplayTexts) {
    struct Row {
        const char* name;
        // A function pointer lets one table cover several formatters, which must therefore share
        // this signature.
        std::string (*format)(int);
        int value;
        std::string expected;
    };
    // Each text is eight characters wide. IDs are right-aligned with blanks, dates left-aligned
    // with question marks for the digits not typed yet. Values past eight digits part ways:
    // LargeIdText and OldIdText keep the remainder, 123456789 giving "23456789", while
    // SmallDigitsText falls back to a single 0.
    const std::vector<Row> rows = {
        {"large ID 120 shows five blanks then 1 2 0", LargeIdText, 120, "     120"},
        {"large ID 0 is all blank", LargeIdText, 0, "        "},
        {"large ID full", LargeIdText, 12345678, "12345678"},
        {"large ID keeps inner zeros", LargeIdText, 10000001, "10000001"},
        {"large ID shows the value modulo 100000000", LargeIdText, 123456789, "23456789"},
        {"small digits of 0 show a single 0 at the right", SmallDigitsText, 0, "       0"},
        {"small digits of a history ID", SmallDigitsText, 1000, "    1000"},
        {"small digits of a date", SmallDigitsText, 20240615, "20240615"},
        {"small digits above eight digits show 0", SmallDigitsText, 100000000, "       0"},
        {"present ID 0 shows a single 0", OldIdText, 0, "       0"},
        {"present ID is shown modulo 100000000", OldIdText, 100000042, "      42"},
        {"date 0 shows 0 and seven question marks", DateEntryText, 0, "0???????"},
        {"year shows four question marks", DateEntryText, 2024, "2024????"},
        {"year and month", DateEntryText, 202406, "202406??"},
        {"full date", DateEntryText, 20240615, "20240615"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.format(row.value), row.expected);
    }
}

TEST(KeypadEntry, RecentDatesCountCalendarDays) {
    struct Row {
        const char* name;
        int year;
        unsigned month;
        unsigned day;
        int todayValue;
        int nineDaysAgo;
    };
    const std::vector<Row> rows = {
        {"within one month", 2024, 6, 15, 20240615, 20240606},
        {"across a month end", 2024, 7, 3, 20240703, 20240624},
        {"across a leap day", 2024, 3, 5, 20240305, 20240225},
        {"across a year end", 2025, 1, 4, 20250104, 20241226},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Index i is the date i days before the given one, so index 9 is nine days back. From 5
        // March 2024, index 4 is 1 March, index 5 is 29 February and index 9 is 25 February.
        const auto dates = RecentDates(row.year, row.month, row.day);
        EXPECT_EQ(dates[0], row.todayValue);
        EXPECT_EQ(dates[9], row.nineDaysAgo);
    }
    // Steps through the leap day one index at a time, which the table's two sampled indexes would
    // not show.
    const auto leap = RecentDates(2024, 3, 2);
    EXPECT_EQ(leap[1], 20240301);
    EXPECT_EQ(leap[2], 20240229);
    EXPECT_EQ(leap[3], 20240228);
}

}  // namespace
}  // namespace dialogs
