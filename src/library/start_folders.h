// The folders the library works in, made ready when the program starts.
#pragma once

#include <string>
#include <vector>

namespace storage {
class Settings;
}

namespace library {

struct StartFolders {
    std::string saveFolder;             // where captures are filed this run (ends in '/')
    std::vector<std::string> messages;  // folder settings that are not used this run, to be told
};

// The save folder and its year folder are made. A folder setting that is no path of this computer (a
// configuration file from a Windows installation) is not used: the default stands in for this run and the
// setting keeps its value; an empty setting takes the default. What copies cut short by a kill or a power
// cut left behind (their partial files) goes, and so do the old workbooks, each with a line on stderr; the
// one instance of the program is sure no copy of its own is running.
StartFolders PrepareStartFolders(const std::string& dataFolder, storage::Settings& settings, int year);

}  // namespace library
