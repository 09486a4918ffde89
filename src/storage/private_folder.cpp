#include "storage/private_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace storage {

namespace {

std::string ParentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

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

bool CreateFolderLikeItsParent(const std::string& path) {
    struct stat parent {};
    if (::stat(ParentOf(path).c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
        return CreatePrivateFolder(path);
    if (::mkdir(path.c_str(), 0700) != 0) return CreatePrivateFolder(path);
    // Exactly the parent's bits, set-group-ID included, whatever the umask narrowed.
    ::chmod(path.c_str(), parent.st_mode & 07777);
    return true;
}

bool CreateCaptureFolder(const std::string& path) {
    CreatePrivateFolders(ParentOf(path));
    return CreateFolderLikeItsParent(path);
}

}  // namespace storage
