#pragma once

#include <QStringList>

namespace shell {

// Runs the program on the existing QApplication: options, single-instance check, main window, event loop.
// Returns the process exit code.
int RunApplication(const QStringList& arguments);

}  // namespace shell
