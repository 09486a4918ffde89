#include "library/print_action.h"

#include <chrono>
#include <cstdio>

#include <QString>

#include "library/workbook_folder.h"
#include "platform/message_box.h"
#include "platform/qt_desktop.h"

namespace library {

PrintResult RunPrintCommand(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                            const std::array<std::string, 5>& fourStillList) {
    PrintServices services;
    services.open = [](const std::string& path) { return platform::OpenWithDesktop(path); };
    services.message = [](const std::string& text) { platform::ShowMessage(QString::fromStdString(text)); };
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
