#pragma once

#include <string>

#include <QString>
#include <QStringList>

namespace shell {

// What the command line (or its environment variables) chose for this run.
struct Options {
    std::string dataDir;       // --data-dir DIR or VISTREL_DATA_DIR; empty: the user's data folder
    std::string cameraSource;  // --camera-source SRC or VISTREL_CAMERA_SOURCE: a video file or "pattern"
};

// What a command line asks for: a run of the program, or only a text and an exit code.
struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kError };
    Action action = Action::kRun;
    Options options;  // for kRun
    QString text;     // the help text, the version line or the error, without a final line end
};

// Reads the command line and, for options it does not set, their environment variables. Qt's own options
// (-platform NAME, -style NAME, -reverse, ...) are let through for QApplication. Needs no QApplication,
// so that --help, --version and a bad option never open a display.
CommandLine ReadCommandLine(const QStringList& arguments);

// Prints the text of a command line that asks for no run (help and version on standard output, an error on
// standard error) and returns the exit code: 0, or 2 for an error.
int ReportCommandLine(const CommandLine& commandLine);

// The version line, "vistrel 3.5".
QString VersionText();

}  // namespace shell
