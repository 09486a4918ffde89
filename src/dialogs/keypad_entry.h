#pragma once

// Entry rules shared by the three numeric keypads (patient ID, new ID of a capture, date). Patient IDs and
// dates are never typed into edit boxes: the examiner builds an eight-digit number key by key, and these
// functions say what each key does to it and what the keypad displays show. No Qt here, so every rule is
// tested directly.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dialogs {

// The largest number a keypad holds: eight digits.
inline constexpr int kMaxKeypadValue = 99999999;
// Number of entries the Up and Down keys walk through (ID history, recent dates).
inline constexpr int kKeypadListSize = 10;

// What a key does to the entry. Keyboard keys and on-screen keys are both mapped onto these.
enum class KeypadAction {
    None,       // not a keypad key: left to the dialog's normal processing
    Digit,      // one of 0-9 (the digit travels beside the action)
    Backspace,  // "C": drop the last digit
    ClearAll,   // "AC": empty the entry
    Enter,      // finish the dialog
    Down,       // next list entry (older ID, earlier date)
    Up,         // previous list entry
};

struct KeypadKey {
    KeypadAction action = KeypadAction::None;
    int digit = 0;
    friend constexpr bool operator==(const KeypadKey&, const KeypadKey&) = default;
};

// Digit d appended to v. At most eight digits are taken and a leading zero is never taken, so the
// displayed number and the stored number always agree; keys beyond that are ignored (v is returned).
int AppendDigit(int value, int digit);
// "C": the last digit removed; an empty entry stays empty.
int RemoveLastDigit(int value);
// Applies a Digit, Backspace or ClearAll key; any other action leaves the value unchanged.
int ApplyEntryKey(int value, KeypadKey key);

// The Up and Down keys move a cursor over ten list entries; 0 means "no entry chosen". `load` says
// whether the entry at the new cursor (1-based) is to be put on the display.
struct CursorStep {
    int cursor = 0;
    bool load = false;
    friend constexpr bool operator==(const CursorStep&, const CursorStep&) = default;
};
CursorStep StepCursorDown(int cursor);
CursorStep StepCursorUp(int cursor);

// Entry k (1-based) of the ID history text ("%08d" IDs joined by commas, newest first): the eight
// characters that begin at 9 * (k - 1), read as a decimal number (its leading digits). nullopt when the
// history is too short to hold entry k or k is out of 1..10. The result is always within 0..99999999.
std::optional<int> HistoryEntry(std::string_view history, int k);

// Display texts. Each character is one glyph cell: a digit, ' ' for a blank cell, '?' for the question
// mark cell.

// The large ID display: "%08d" of v modulo 100000000, zeros before the first non-zero digit blank, so
// 0 shows as eight blanks.
std::string LargeIdText(int value);
// Small digit cells (history, dates) and the present-ID display of the change-of-ID keypad: "%08d" with
// leading zeros blank but the last cell always a digit, so 0 shows a single "0" at the right. Values
// above 99999999 (or negative) are shown as 0.
std::string SmallDigitsText(int value);
// The present-ID display: as SmallDigitsText, of v modulo 100000000.
std::string OldIdText(int value);
// The date display: the digits typed so far, then question marks for the positions still open, so 2024
// shows as "2024????" and 0 as "0???????".
std::string DateEntryText(int value);

// A calendar date as the keypads hold it: year * 10000 + month * 100 + day.
int DateValue(int year, unsigned month, unsigned day);
// Today and the nine days before it, index 0 = today, counted in calendar days so a day with a clock
// change still yields ten distinct consecutive dates.
std::array<int, kKeypadListSize> RecentDates(int year, unsigned month, unsigned day);
// Today's local date as a date value.
int TodayDateValue();
// RecentDates of today's local date.
std::array<int, kKeypadListSize> RecentDatesFromToday();

}  // namespace dialogs
