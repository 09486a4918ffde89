#include <QApplication>

#include "platform/termination_signals.h"
#include "shell/application.h"

int main(int argc, char* argv[]) {
    platform::CatchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vistrel"));
    return shell::RunApplication(QApplication::arguments());
}
