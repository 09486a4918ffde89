/*
 * Connects the print command to the running desktop: it fills a PrintServices with lambdas and
 * passes it to PrintStills together with the current local time. A separate start-up step removes
 * old workbooks and reports on standard error, without a message box.
 */
#include "library/print_action.h"

#include <chrono>
#include <cstdio>

#include <QString>

#include "library/print_picture.h"
#include "library/workbook_folder.h"
#include "platform/message_box.h"
#include "platform/qt_desktop.h"

#ifndef VISTREL_INSTALLED_TEMPLATES
#error "VISTREL_INSTALLED_TEMPLATES is defined by the build: the folder the package installs the templates in"
#endif

namespace library {

namespace {

// The workbook's name with .pdf for .xlsx, beside it.
std::string PdfPathFor(const std::string& workbookPath) {
    // Only a dot in the last path component starts an extension: /a/form.xlsx gives /a/form.pdf,
    // while /a.b/form, whose last dot lies before the slash, gives /a.b/form.pdf.
    const auto dot = workbookPath.rfind('.');
    const auto slash = workbookPath.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? workbookPath.substr(0, dot) : workbookPath) + ".pdf";
}

}  // namespace

PrintResult RunPrintCommand(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                            const std::array<std::string, 5>& fourStillList) {
    PrintServices services;
    services.open = [](const std::string& path) { return platform::OpenWithDesktop(path); };
    services.message = [](const std::string& text) { platform::ShowMessage(QString::fromStdString(text)); };
    // Reached only after no program opened the workbook, whose path serves here just to name the
    // PDF.
    services.printPicture = [](const std::string& picturePath, const std::string& workbookPath) {
        return PrintPictureWithDialog(picturePath, PdfPathFor(workbookPath));
    };
    // PrintStills adds the file name with no separator of its own, so the defined folder has to
    // end in a slash.
    services.installedTemplates = VISTREL_INSTALLED_TEMPLATES;
    return PrintStills(layout, dataFolder, saveFolder, fourStillList,
                       storage::LocalCaptureTime(std::chrono::system_clock::now()), services);
}

void RemoveOldWorkbooksAtStart(const std::string& dataFolder) {
    const WorkbookCleanup cleanup = RemoveOldWorkbooks(dataFolder, std::chrono::system_clock::now());
    for (const std::string& path : cleanup.removed)
        std::fprintf(stderr, "old workbook removed: %s\n", path.c_str());
    for (const std::string& failure : cleanup.failed)
        std::fprintf(stderr, "old workbook not removed: %s\n", failure.c_str());
}

}  // namespace library
