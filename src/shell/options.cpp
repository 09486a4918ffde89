#include "shell/options.h"

#include <cstdlib>

#include <QCommandLineParser>

namespace shell {

bool ParseOptions(const QStringList& arguments, Options& options, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Still-image and video capture for examination rooms"));
    parser.addHelpOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder for the configuration, the data file and captures."), QStringLiteral("DIR"));
    const QCommandLineOption cameraSource(
        QStringLiteral("camera-source"),
        QStringLiteral("Replace the camera with a video file, or with 'pattern' for a moving test picture."),
        QStringLiteral("SRC"));
    parser.addOption(dataDir);
    parser.addOption(cameraSource);
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        error = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }

    auto fromEnv = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    options.dataDir =
        parser.isSet(dataDir) ? parser.value(dataDir).toStdString() : fromEnv("VISTREL_DATA_DIR");
    options.cameraSource = parser.isSet(cameraSource) ? parser.value(cameraSource).toStdString()
                                                      : fromEnv("VISTREL_CAMERA_SOURCE");
    if (parser.isSet(dataDir) && options.dataDir.empty()) {
        error = QStringLiteral("--data-dir needs a folder");
        return false;
    }
    return true;
}

}  // namespace shell
