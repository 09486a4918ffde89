#include <QApplication>
#include <QStringList>

#include "platform/termination_signals.h"
#include "shell/application.h"
#include "shell/options.h"

int main(int argc, char* argv[]) {
    // --help, --version and a bad option are answered before Qt looks for a display, so they work in a
    // terminal without one and never open a window.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (const shell::CommandLine commandLine = shell::ReadCommandLine(arguments);
        commandLine.action != shell::CommandLine::Action::kRun)
        return shell::ReportCommandLine(commandLine);

    platform::CatchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vistrel"));
    QApplication::setApplicationVersion(shell::VersionText().section(QLatin1Char(' '), 1));
    // Ties the windows to the installed desktop entry (its icon and name on Wayland docks and task bars): its
    // name is the program's AppStream id (cmake/packaging.cmake).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.vistrel.Vistrel"));
    return shell::RunApplication(QApplication::arguments());
}
