#pragma once

// Where the workbooks made for printing are kept: a folder of their own in the data folder, so that they
// neither pile up beside the configuration and the templates nor stay for ever. A workbook is made to be
// printed from at once; a week later the next start-up removes it. No Qt.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace library {

inline constexpr std::chrono::hours kWorkbookKeepTime{24 * 7};

// "<data folder>workbooks/"
std::string WorkbookFolder(const std::string& dataFolder);

// Creates the workbook folder when it is missing. "" when it is a folder (never a link to one), otherwise
// what is wrong, naming the folder.
std::string PrepareWorkbookFolder(const std::string& dataFolder);

// What a file name in the workbook folder is: a workbook this program made from one of the print templates
// ("4pics-20240615-103045.xlsx", "2pics_upper-20240615-103045-2.xlsx"), the partial file such a workbook is
// written under (the same name followed by ".part"), or anything else.
enum class WorkbookNameKind { kOther, kWorkbook, kPartial };
WorkbookNameKind KindOfWorkbookName(std::string_view name);

struct WorkbookCleanup {
    std::vector<std::string> removed;  // paths
    std::vector<std::string> failed;   // "path: reason"
};

// Removes from the workbook folder the workbooks whose modification time is kWorkbookKeepTime or more before
// `now`, and every partial workbook (nothing prints while the program starts). Only regular files with the
// program's own names; anything else there, and a workbook folder that is a link, are left as they are.
WorkbookCleanup RemoveOldWorkbooks(const std::string& dataFolder, std::chrono::system_clock::time_point now);

}  // namespace library
