#pragma once

// The print templates the program ships: for each layout a one-sheet workbook whose sheet holds the page the
// print command puts the composite on. The picture lands at left 10, top 10 points in the layout's size
// (FilesOf), so the sheet's print area covers exactly the columns and rows under it, and the page is A4
// portrait with the print area fitted to one page. Made at build time by vistrel_make_templates and
// installed for the print command to use when the data folder has no template of its own. No Qt.

#include <string>

#include "library/compose_stills.h"

namespace library {

// Columns of the default width (8.43 characters: 48 points) and rows of the default height (15 points)
// that the layout's picture reaches into, counted from A1.
struct TemplateExtent {
    int columns = 0;
    int rows = 0;
};
TemplateExtent ExtentOf(PrintLayout layout);

// Writes the layout's template to path (a new file, built under "<path>.part" and renamed when complete).
// "" when written, else what failed, naming the file.
std::string WritePrintTemplate(PrintLayout layout, const std::string& path);

}  // namespace library
