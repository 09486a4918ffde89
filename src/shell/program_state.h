#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "screen/mode_table.h"
#include "storage/file_index.h"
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

// What the screens show and which patient they show it for. Written by the user interface thread; the
// flags that worker threads also touch are atomic.
struct ViewState {
    std::atomic<screen::DisplayMode> displayMode{screen::DisplayMode::FourStills};
    std::atomic<bool> listDirty{false};  // the library lists changed: the next tick redraws the views
    std::atomic<int> currentId{0};       // the patient whose captures are filed and shown
    int restartCountdown = 0;            // ticks until the live capture restarts after a camera change
    int dateMatchCount = -1;             // -1: no date search yet
    int lastSearchDate = -1;
    int lastNewId = 0;
};

// Everything the program keeps for the whole run, owned by the main window.
struct ProgramState {
    ProgramPaths paths;
    storage::Settings settings;
    std::unique_ptr<storage::FileIndex> index;
    ViewState view;
};

}  // namespace shell
