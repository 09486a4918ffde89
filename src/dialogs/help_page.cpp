/*
 * Lists the folders that may hold the help page and returns the first path that is a regular file,
 * so the order of the list decides.
 */
#include "dialogs/help_page.h"

#include <sys/stat.h>

namespace dialogs {

std::vector<std::string> HelpFolders(const std::string& startupFolder) {
    std::vector<std::string> folders{startupFolder};
#ifdef VISTREL_HELP_INSTALL_DIR
    folders.emplace_back(VISTREL_HELP_INSTALL_DIR);
#endif
    return folders;
}

std::string FindHelpPage(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // back() must not be called on an empty string.
        if (folder.empty()) continue;
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + kHelpPagePath;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return {};
}

}  // namespace dialogs
