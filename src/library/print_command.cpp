/*
 * Takes one print request from the stills to a single PrintResult. The sources are tried in a
 * fixed order: the data folder's template, its document, then the installed template. A template
 * leads on to a new workbook and, if that cannot be opened, to direct printing. Each kFailed
 * follows one message, while kNotPrinted returns without one.
 */
#include "library/print_command.h"

#include "library/print_workbook.h"
#include "library/workbook_folder.h"

namespace library {

std::string NoProgramText(const std::string& path) {
    return "このファイルを開くプログラムがありません:\n" + path;
}

PrintResult PrintStills(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                        const std::array<std::string, 5>& fourStillList, const storage::CaptureTime& now,
                        const PrintServices& services) {
    const PrintLayoutFiles& files = FilesOf(layout);
    // Composing precedes the choice of source, so nothing is opened when the composite could not
    // be made.
    const ComposeOutcome composed = ComposeStills(layout, saveFolder, fourStillList, dataFolder);
    if (!composed.ok) {
        services.message(kCannotPrintText + composed.error);
        return PrintResult::kFailed;
    }
    const std::string ownTemplate = dataFolder + files.workbook;
    const std::string documentPath = dataFolder + files.document;
    // Without this test an empty folder would leave a bare file name, looked up in the current
    // directory.
    const std::string installedTemplate =
        services.installedTemplates.empty() ? std::string() : services.installedTemplates + files.workbook;
    std::string templatePath;
    // The chain does not fall through: a document that exists but cannot be opened ends the
    // command, even when an installed template is there.
    if (storage::CaptureExists(ownTemplate)) {
        templatePath = ownTemplate;
    } else if (storage::CaptureExists(documentPath)) {
        if (!services.open(documentPath)) {
            services.message(NoProgramText(documentPath));
            return PrintResult::kFailed;
        }
        return PrintResult::kDocumentOpened;
    } else if (!installedTemplate.empty() && storage::CaptureExists(installedTemplate)) {
        templatePath = installedTemplate;
    }
    if (!templatePath.empty()) {
        // An empty text means the folder is ready; this must come before a name in it is chosen.
        const std::string folderFailure = PrepareWorkbookFolder(dataFolder);
        if (!folderFailure.empty()) {
            services.message(kCannotPrintText + folderFailure);
            return PrintResult::kFailed;
        }
        const std::string workbook = NewWorkbookPath(WorkbookFolder(dataFolder), files.workbook, now);
        // The offsets of 10 points have to match those in ExtentOf, which sizes the shipped
        // template's print area by them.
        const PicturePlacement place{10.0, 10.0, files.widthPoints, files.heightPoints};
        const WorkbookOutcome made =
            WriteWorkbookWithPicture(templatePath, composed.compositePath, place, workbook);
        if (!made.ok) {
            services.message(kCannotPrintText + made.error);
            return PrintResult::kFailed;
        }
        if (services.open(workbook)) return PrintResult::kWorkbookOpened;
        // Calling an empty std::function throws, so a missing print route is answered with a
        // message first.
        if (!services.printPicture) {
            services.message(NoProgramText(workbook));
            return PrintResult::kFailed;
        }
        return services.printPicture(composed.compositePath, workbook) ? PrintResult::kPrinted
                                                                       : PrintResult::kNotPrinted;
    }
    services.message(kNoDocumentsText);
    return PrintResult::kNoDocuments;
}

}  // namespace library
