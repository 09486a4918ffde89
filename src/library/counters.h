// The digit displays of the button column: total, ID and date counters, and the current ID readout.
#pragma once

#include "library/cell_widget.h"
#include "screen/mode_table.h"

namespace library {

struct CounterSurfaces {
    CellWidget* total = nullptr;      // the count of every capture
    CellWidget* idCount = nullptr;    // the count of the current patient's captures
    CellWidget* dateCount = nullptr;  // the count of the date search's captures
    CellWidget* currentId = nullptr;  // the current patient ID
};

struct CounterValues {
    int fileTotal = 0;
    int idMatchCount = 0;
};

// Draws the three counters with eight digits, leading zeros included, from the small digits of the digit
// strip. A negative date count (no date search yet) clears the date counter in FourStills and leaves it alone
// otherwise.
void DrawCounters(const CounterSurfaces& s, int dateCount, CounterValues values, screen::DisplayMode mode);

// Draws the ID into the readout, black on white and right-aligned: leading zeros stay blank, so 0 shows as
// one 0.
void DrawCurrentId(const CounterSurfaces& s, int id);

// The readout text: "%08d" with the zeros before the first other digit of the first seven places as blanks.
std::string CurrentIdText(int id);

}  // namespace library
