#pragma once

#include <string>

#include "storage/settings.h"

namespace shell {

// The window title, also the key that keeps a second copy of the program from starting.
inline constexpr const char* kWindowTitle = "Vistrel Version3.5 - 2026/10/11";

// Files and folders fixed at start-up.
struct ProgramPaths {
    std::string dataFolder;      // ends in '/'
    std::string configFile;      // Vistrel_config.ini in the data folder
    std::string dataFile;        // Vistrel_data.txt in the data folder
    std::string startDirectory;  // the working folder at start-up; the help page is looked for there
};

// What the program keeps for the whole run outside its controllers: where its files are and its settings.
struct ProgramState {
    ProgramPaths paths;
    storage::Settings settings;
};

}  // namespace shell
