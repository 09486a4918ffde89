#pragma once

// The print commands on the desktop: PrintStills with the desktop's default programs and message boxes.

#include <array>
#include <string>

#include "library/print_command.h"

namespace library {

PrintResult RunPrintCommand(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                            const std::array<std::string, 5>& fourStillList);

}  // namespace library
