/*
 * Finds the help page and hands its path to a program that opens it. Each of the two failures
 * shows its own message and returns its own outcome.
 */
#include "dialogs/help_action.h"

#include <QString>

#include "dialogs/help_page.h"
#include "platform/message_box.h"
#include "platform/qt_desktop.h"

namespace dialogs {

HelpOutcome OpenHelp(const std::string& startupFolder,
                     const std::function<bool(const std::string& path)>& open) {
    const std::string page = FindHelpPage(HelpFolders(startupFolder));
    if (page.empty()) {
        platform::ShowMessage(QString::fromLatin1(kNoHelpFileText));
        return HelpOutcome::kNoHelpFile;
    }
    // Calling an empty std::function would throw, so it is tested first and the desktop's opener
    // takes its place.
    const bool opened = open ? open(page) : platform::OpenWithDesktop(page);
    if (!opened) {
        platform::ShowMessage(QStringLiteral("このファイルを開くプログラムがありません:\n%1")
                                  .arg(QString::fromStdString(page)));
        return HelpOutcome::kNoProgram;
    }
    return HelpOutcome::kOpened;
}

}  // namespace dialogs
