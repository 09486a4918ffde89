#include "shell/application.h"

#include <QApplication>
#include <QIcon>

#include "platform/data_folder.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/sleep_inhibitor.h"
#include "platform/termination_signals.h"
#include "shell/main_window.h"
#include "shell/options.h"

namespace shell {

int RunApplication(const QStringList& arguments) {
    const CommandLine commandLine = ReadCommandLine(arguments);
    if (commandLine.action != CommandLine::Action::kRun) return ReportCommandLine(commandLine);
    const Options& options = commandLine.options;

    // Keypads and message boxes carry the program's icon too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/bitmaps/128.png")));
    const QString title = QString::fromLatin1(kWindowTitle);
    platform::SetDefaultCaption(title);
    const std::string dataFolder = platform::ResolveDataFolder(options.dataDir);

    // Listened for before any box can open: a request while one is up ends the program too. Until the window
    // exists there is nothing to save, only the box to close.
    CVistrel2Dlg* window = nullptr;
    bool terminationRequested = false;
    platform::TerminationSignals terminationSignals([&window, &terminationRequested] {
        terminationRequested = true;
        if (window != nullptr) {
            window->TerminationRequested();
        } else {
            platform::EndMessages();
        }
    });

    platform::SingleInstance instance(title, QString::fromStdString(dataFolder));
    if (!instance.acquire()) {
        platform::ShowMessage(QStringLiteral("Now running !"), title);
        return 0;
    }

    // Recording and playback keep the screen awake through this one (platform::KeepAwake).
    platform::SleepInhibitor sleepInhibitor;
    platform::InstallSleepInhibitor(&sleepInhibitor);
    struct Uninstall {
        ~Uninstall() { platform::InstallSleepInhibitor(nullptr); }
    } uninstall;

    CVistrel2Dlg mainWindow(options, dataFolder);
    window = &mainWindow;
    if (!mainWindow.OnInitDialog()) return 0;
    // A request answered inside a start-up message box has ended the window already, and its quit came before
    // the event loop ran: entering the loop now would wait for ever with no window, holding the lock.
    if (terminationRequested) return 0;
    return QApplication::exec();
}

}  // namespace shell
