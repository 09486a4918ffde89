/*
 * Turns the argument list into either the options of a run or a text to print with an exit code.
 * ReadCommandLine declares the known options to a parser, settles help, version and errors first,
 * and only then fills the options, using the environment for what was not given. ReportCommandLine
 * prints the text of a result that asks for no run.
 */
#include "shell/options.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <QCommandLineParser>

#include "platform/data_folder.h"

#ifndef VISTREL_VERSION
#error "VISTREL_VERSION is defined by the build from the project's version"
#endif

namespace shell {
namespace {

// Options QGuiApplication and QApplication take out of the command line themselves.
constexpr std::initializer_list<const char*> kQtValueOptions = {"platform",      "platformpluginpath",
                                                                "platformtheme", "plugin",
                                                                "qmljsdebugger", "qwindowgeometry",
                                                                "qwindowicon",   "qwindowtitle",
                                                                "session",       "display",
                                                                "geometry",      "style",
                                                                "stylesheet",    "title",
                                                                "name"};
// These take no value, unlike the names in kQtValueOptions. A name in the wrong list breaks
// parsing: with "platform" here, "-platform offscreen" would leave "offscreen" over as an
// unexpected argument.
constexpr std::initializer_list<const char*> kQtFlagOptions = {"reverse", "widgetcount", "nograb", "dograb",
                                                               "sync"};

// An unset variable and an empty one both give an empty string. The null test is needed because a
// std::string must not be built from a null pointer.
std::string FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Shows the folder this command line would lead to, so "--data-dir X --help" reports the folder
// resolved for X. An empty dataDirOption leaves the choice to ResolveDataFolder. The call to arg()
// fills every %1 in the text, so a second one would receive the folder too.
QString HelpText(const std::string& dataDirOption) {
    const QString dataFolder = QString::fromStdString(platform::ResolveDataFolder(dataDirOption));
    return QStringLiteral(
               "Usage: vistrel [OPTION]...\n"
               "Still-image and video capture for ear, nose and throat examination rooms.\n"
               "\n"
               "Options:\n"
               "  --data-dir DIR       the data folder: configuration, data file and the default save "
               "folder\n"
               "  --camera-source SRC  replace the camera with a video file played in a loop, or with\n"
               "                       'pattern', a moving test picture at the configured size and rate\n"
               "  -h, --help           show this text and exit\n"
               "  -v, --version        show the version and exit\n"
               "  Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n"
               "\n"
               "Environment:\n"
               "  VISTREL_DATA_DIR       the data folder when --data-dir is not given\n"
               "  VISTREL_CAMERA_SOURCE  the camera source when --camera-source is not given\n"
               "  XDG_DATA_HOME          the data folder is $XDG_DATA_HOME/vistrel/ when neither is set\n"
               "  QT_QPA_PLATFORM        Qt's display platform ('offscreen' runs without a screen)\n"
               "\n"
               "Where data lives:\n"
               "  data folder: %1\n"
               "    (--data-dir, else VISTREL_DATA_DIR, else $XDG_DATA_HOME/vistrel/, else\n"
               "     ~/.local/share/vistrel/, else /var/tmp/Quorvane/)\n"
               "    Vistrel_config.ini  the 21 settings, in CP932 (Shift-JIS)\n"
               "    Vistrel_data.txt    one line per capture, rebuilt at every start\n"
               "    gazou/              the default save folder, one folder per year\n"
               "  The save folder and the backup folder are the settings SaveFolder: and BackupFolder:;\n"
               "  a value that is not an absolute path of this computer is not used.\n"
               "  Deleted captures and discarded recordings go to the desktop trash.\n"
               "  The help page is Vistrel_Help/vistrel.html below the working folder at start, else the\n"
               "  installed one; the desktop entry starts the program in the folder the page is installed "
               "in.")
        .arg(dataFolder);
}

}  // namespace

// VISTREL_VERSION has to be a quoted string literal, because QStringLiteral builds its data from
// it at compile time.
QString VersionText() {
    return QStringLiteral("vistrel %1").arg(QStringLiteral(VISTREL_VERSION));
}

// The order of the checks decides which request wins: a parse error, then help, then version, then
// a stray argument. So "--help --version" shows the help, while "--help --bogus" is an error. The
// list must begin with the program name, as the parser skips its first entry.
CommandLine ReadCommandLine(const QStringList& arguments) {
    CommandLine result;
    // Changes the shared result and returns a copy of it, so each failing check can end with
    // "return fail(...)". The options in an error result may be partly filled and carry no
    // meaning.
    auto fail = [&result](const QString& error) {
        result.action = CommandLine::Action::kError;
        result.text = QStringLiteral("vistrel: %1\nTry 'vistrel --help' for the options.").arg(error);
        return result;
    };

    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform offscreen); ours are read the same way, so -h and
    // --data-dir keep working.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Since single-dash words are read as long names, short options cannot be bundled: "-hv" is
    // looked up as one option "hv" and fails.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // The non-empty value name is what makes an option take a value; the empty string before it is
    // the unused description.
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption cameraSource(QStringLiteral("camera-source"), QString(), QStringLiteral("SRC"));
    parser.addOptions({help, version, dataDir, cameraSource});
    // Declared only so that parse() knows these names and takes the word after them as their
    // value. The values are not read here.
    for (const char* name : kQtValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE")));
    for (const char* name : kQtFlagOptions) parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // parse() only reports a failure, whereas process() would print its own message and exit,
    // bypassing the result returned here.
    if (!parser.parse(arguments)) return fail(parser.errorText());
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::kHelp;
        result.text = HelpText(parser.isSet(dataDir) ? parser.value(dataDir).toStdString() : std::string());
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::kVersion;
        result.text = VersionText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    Options& options = result.options;
    // Being set decides, not being non-empty: an explicit empty --camera-source still overrides
    // VISTREL_CAMERA_SOURCE. If an option is repeated, value() gives the last one.
    options.dataDir =
        parser.isSet(dataDir) ? parser.value(dataDir).toStdString() : FromEnv("VISTREL_DATA_DIR");
    options.cameraSource = parser.isSet(cameraSource) ? parser.value(cameraSource).toStdString()
                                                      : FromEnv("VISTREL_CAMERA_SOURCE");
    // Only an empty value given on the command line, as in "--data-dir=", is refused. An empty or
    // unset VISTREL_DATA_DIR passes through as an empty dataDir.
    if (parser.isSet(dataDir) && options.dataDir.empty())
        return fail(QStringLiteral("--data-dir needs a folder"));
    return result;
}

// Must not be called for kRun, which would print an empty line and return 0. The text goes through
// "%s", so a percent sign in it, perhaps from a quoted argument, is not read as a format.
int ReportCommandLine(const CommandLine& commandLine) {
    const bool error = commandLine.action == CommandLine::Action::kError;
    std::FILE* stream = error ? stderr : stdout;
    std::fprintf(stream, "%s\n", commandLine.text.toLocal8Bit().constData());
    std::fflush(stream);
    return error ? 2 : 0;
}

}  // namespace shell
