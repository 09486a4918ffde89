#pragma once

// The print commands on the desktop: PrintStills with the desktop's default programs and message boxes.

#include <array>
#include <string>

#include "library/print_command.h"

namespace library {

PrintResult RunPrintCommand(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                            const std::array<std::string, 5>& fourStillList);

// At start-up: the workbooks printed from a week ago and more, and partial ones, leave the workbook folder;
// each removal, and each file that could not be removed, is one line on standard error.
void RemoveOldWorkbooksAtStart(const std::string& dataFolder);

}  // namespace library
