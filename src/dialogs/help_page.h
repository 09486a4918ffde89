#pragma once

// Where the help page is: "Vistrel_Help/vistrel.html" below the working folder the program started in,
// else in the installed share folder. No Qt.

#include <string>
#include <vector>

namespace dialogs {

inline constexpr const char* kHelpPagePath = "Vistrel_Help/vistrel.html";

// The folders looked in, in order: the start-up working folder, then the installed share folder.
std::vector<std::string> HelpFolders(const std::string& startupFolder);

// The first folder (a trailing '/' or none) holding the help page as a regular file: the page's full path;
// "" when none does.
std::string FindHelpPage(const std::vector<std::string>& folders);

}  // namespace dialogs
