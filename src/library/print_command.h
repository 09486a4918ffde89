#pragma once

// One print command: compose the pane stills, then hand them to the office program through the layout's
// spreadsheet template (a new workbook with the picture on it, in the workbook folder), or open its
// word-processor document, or say that neither is there. The clinic's own template and document in the data
// folder come first; the template installed with the program stands in when the data folder has neither.
// When no program opens the new workbook, the composite is printed directly instead. Every failure ends
// this command only, with one message. No Qt: the desktop is reached through the services given.

#include <array>
#include <functional>
#include <string>

#include "library/compose_stills.h"
#include "storage/capture_names.h"

namespace library {

struct PrintServices {
    std::function<bool(const std::string& path)> open;     // the desktop's default program for a file
    std::function<void(const std::string& text)> message;  // one message box
    // Prints the composite picture itself (a print dialog, then the page), given the workbook no program
    // opened; false when it was not printed (cancelled, or no printer). Empty: no such way, and a workbook
    // no program opens ends with a message.
    std::function<bool(const std::string& compositePath, const std::string& workbookPath)> printPicture;
    // The folder of the templates installed with the program ("/usr/share/vistrel/templates/"); "" none.
    std::string installedTemplates;
};

enum class PrintResult {
    kWorkbookOpened,  // a new workbook from the template, with the composite, is open
    kDocumentOpened,  // the word-processor document is open (it takes the composite itself)
    kNoDocuments,     // neither template nor document: "no documents!( excel, word)"
    kPrinted,         // no program opens the workbook: the composite went to the printer directly
    kNotPrinted,      // no program opens the workbook, and the direct print was cancelled
    kFailed,          // told in a message
};

inline constexpr const char* kNoDocumentsText = "no documents!( excel, word)";
// Before the reason a print ends on: the composite, the workbook folder or the template.
inline constexpr const char* kCannotPrintText = "印刷できません: ";

PrintResult PrintStills(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                        const std::array<std::string, 5>& fourStillList, const storage::CaptureTime& now,
                        const PrintServices& services);

// The message for a file the desktop has no program for.
std::string NoProgramText(const std::string& path);

}  // namespace library
