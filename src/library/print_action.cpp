#include "library/print_action.h"

#include <chrono>

#include <QString>

#include "platform/desktop.h"
#include "platform/message_box.h"

namespace library {

PrintResult RunPrintCommand(PrintLayout layout, const std::string& dataFolder, const std::string& saveFolder,
                            const std::array<std::string, 5>& fourStillList) {
    PrintServices services;
    services.open = [](const std::string& path) { return platform::OpenWithDesktop(path); };
    services.message = [](const std::string& text) { platform::ShowMessage(QString::fromStdString(text)); };
    return PrintStills(layout, dataFolder, saveFolder, fourStillList,
                       storage::LocalCaptureTime(std::chrono::system_clock::now()), services);
}

}  // namespace library
