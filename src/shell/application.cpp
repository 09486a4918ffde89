#include "shell/application.h"

#include <cstdio>

#include <QApplication>
#include <QIcon>

#include "platform/data_folder.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "shell/main_window.h"
#include "shell/options.h"

namespace shell {

int RunApplication(const QStringList& arguments) {
    Options options;
    QString error;
    if (!ParseOptions(arguments, options, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return error.startsWith(QStringLiteral("Usage")) ? 0 : 2;
    }

    // Keypads and message boxes carry the program's icon too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/bitmaps/128.png")));
    const QString title = QString::fromLatin1(kWindowTitle);
    platform::SetDefaultCaption(title);
    const std::string dataFolder = platform::ResolveDataFolder(options.dataDir);

    platform::SingleInstance instance(title, QString::fromStdString(dataFolder));
    if (!instance.acquire()) {
        platform::ShowMessage(QStringLiteral("Now running !"), title);
        return 0;
    }

    CVistrel2Dlg window(options, dataFolder);
    // Listened for before start-up, so a request during its message boxes ends the program too.
    platform::TerminationSignals terminationSignals([&window] { window.TerminationRequested(); });
    if (!window.OnInitDialog()) return 0;
    return QApplication::exec();
}

}  // namespace shell
