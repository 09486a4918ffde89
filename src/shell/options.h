#pragma once

#include <string>

#include <QStringList>

namespace shell {

// What the command line (or its environment variables) chose for this run.
struct Options {
    std::string dataDir;       // --data-dir DIR or VISTREL_DATA_DIR; empty: the user's data folder
    std::string cameraSource;  // --camera-source SRC or VISTREL_CAMERA_SOURCE: a video file or "pattern"
};

// Reads the options; on a bad command line returns false with a message for standard error.
bool ParseOptions(const QStringList& arguments, Options& options, QString& error);

}  // namespace shell
