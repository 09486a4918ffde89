// The digit displays of the button column: total, ID and date counters, and the current ID readout.
#pragma once

#include <QImage>

#include "library/cell_widget.h"
#include "shell/mode_table.h"

namespace library {

struct CounterSurfaces {
  CellWidget* total = nullptr;      // 1059
  CellWidget* idCount = nullptr;    // 1036
  CellWidget* dateCount = nullptr;  // 1026
  CellWidget* currentId = nullptr;  // 1035
};

struct CounterValues {
  int fileTotal = 0;
  int idMatchCount = 0;
};

// Draws the three counters with eight digits, leading zeros included, from the small digits of the digit strip
// (bitmap 130). A negative date count (no date search yet) clears the date counter in FourStills.
void DrawCounters(const CounterSurfaces& s, const QImage& digitStrip, int dateCount, CounterValues values,
                  shell::DisplayMode mode);

// Draws the ID right-aligned, black on white, with the leading zeros left blank (0 shows as one 0).
void DrawCurrentId(const CounterSurfaces& s, const QImage& digitStrip, int id);

}  // namespace library
