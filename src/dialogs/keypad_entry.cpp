/*
 * Turns key presses into an eight-digit number held as an int, and turns that number into text for
 * the display cells. The functions keep no state: the caller passes in the current value or cursor
 * and stores what comes back. Only the two "today" functions read anything else, the system clock
 * through LocalNow. The display functions return exactly eight characters, one per cell, even for
 * a value out of range.
 */
#include "dialogs/keypad_entry.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace dialogs {

namespace {

// A number below this has room for one more digit.
constexpr int kRoomForDigit = kMaxKeypadValue / 10;  // 9999999

std::string EightDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", value);
    return text;
}

// Zeros before the first non-zero digit become blanks; `keepLast` keeps the last cell a digit.
std::string BlankLeadingZeros(std::string text, bool keepLast) {
    // The subtraction needs a non-empty text; EightDigits supplies at least eight characters. With
    // `keepLast`, "00000000" becomes seven blanks and a "0".
    const std::size_t limit = keepLast ? text.size() - 1 : text.size();
    for (std::size_t i = 0; i < limit && text[i] == '0'; ++i) text[i] = ' ';
    return text;
}

}  // namespace

int AppendDigit(int value, int digit) {
    // The range test comes before the multiplication, so the result cannot overflow: 9999999 with
    // digit 9 gives 99999999, while 10000000 already has eight digits and comes back unchanged.
    if (digit < 0 || digit > 9 || value < 0 || value > kRoomForDigit) return value;
    if (digit == 0 && value == 0) return value;
    return value * 10 + digit;
}

int RemoveLastDigit(int value) {
    return value / 10;
}

int ApplyEntryKey(int value, KeypadKey key) {
    switch (key.action) {
        case KeypadAction::Digit:
            return AppendDigit(value, key.digit);
        case KeypadAction::Backspace:
            return RemoveLastDigit(value);
        case KeypadAction::ClearAll:
            return 0;
        default:
            return value;
    }
}

CursorStep StepCursorDown(int cursor) {
    const int next = cursor + 1;
    // At the end of the list the cursor stays at 10 but still asks for a load, so one more Down
    // puts entry 10 back over digits typed since.
    if (next > kKeypadListSize) return {kKeypadListSize, true};
    return {next, next != 0};
}

CursorStep StepCursorUp(int cursor) {
    const int next = cursor - 1;
    // Up from entry 1 goes to 0 without a load, so the display keeps its number.
    if (next <= 0) return {0, false};
    return {next, true};
}

std::optional<int> HistoryEntry(std::string_view history, int k) {
    if (k < 1 || k > kKeypadListSize) return std::nullopt;
    // Eight digits and a comma take nine characters: in "00000012,00000345" entry 2 starts at 9
    // and reads as 345. The check on k keeps the product from being negative when it is cast.
    const std::size_t start = static_cast<std::size_t>(9 * (k - 1));
    if (start >= history.size()) return std::nullopt;
    const std::string_view field = history.substr(start, 8);
    // Only the leading digits count, so a damaged history can never yield a sign or more than eight
    // digits.
    int value = 0;
    for (const char c : field) {
        // A field that starts with a non-digit gives 0, not nullopt.
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string LargeIdText(int value) {
    int shown = value % (kMaxKeypadValue + 1);
    // The remainder of a negative value is negative or zero, so such values are shown as 0.
    if (shown < 0) shown = 0;
    return BlankLeadingZeros(EightDigits(shown), false);
}

std::string SmallDigitsText(int value) {
    if (value < 0 || value > kMaxKeypadValue) value = 0;
    return BlankLeadingZeros(EightDigits(value), true);
}

std::string OldIdText(int value) {
    int shown = value % (kMaxKeypadValue + 1);
    if (shown < 0) shown = 0;
    return SmallDigitsText(shown);
}

std::string DateEntryText(int value) {
    char text[24];
    std::snprintf(text, sizeof text, "%d", value);
    std::string shown(text);
    // Pads or cuts to eight cells: a longer number keeps its first eight characters. The loop
    // below then turns a minus sign into a question mark.
    shown.resize(8, '?');
    for (char& c : shown) {
        if (c < '0' || c > '9') c = '?';
    }
    return shown;
}

int DateValue(int year, unsigned month, unsigned day) {
    return year * 10000 + static_cast<int>(month) * 100 + static_cast<int>(day);
}

std::array<int, kKeypadListSize> RecentDates(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    const sys_days today{
        year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}};
    std::array<int, kKeypadListSize> dates{};
    for (int k = 0; k < kKeypadListSize; ++k) {
        // Subtracting from a day count crosses month and year ends correctly: from 1 March 2024, k
        // = 1 gives 20240229.
        const year_month_day date{today - days{k}};
        dates[static_cast<std::size_t>(k)] =
            DateValue(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()));
    }
    return dates;
}

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

int TodayDateValue() {
    const std::tm local = LocalNow();
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    return DateValue(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday));
}

std::array<int, kKeypadListSize> RecentDatesFromToday() {
    // One clock reading supplies year, month and day, so they agree even around midnight.
    const std::tm local = LocalNow();
    return RecentDates(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
}

}  // namespace dialogs
