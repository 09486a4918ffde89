#include "storage/private_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace storage {

bool CreatePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreatePrivateFolders(const std::string& path) {
    // Each level from the top, so only the ones made here get the private mode.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        CreatePrivateFolder(path.substr(0, slash));
    return CreatePrivateFolder(path);
}

}  // namespace storage
