#include "storage/rename_no_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace storage {

namespace {

int SystemRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int SystemLink(const char* from, const char* to) {
    return ::link(from, to);
}

// The file system does not offer the call at all (as opposed to refusing this particular move).
bool RenameUnsupported(int error) {
    return error == EINVAL || error == ENOSYS;
}

// FAT file systems answer a hard link with EPERM.
bool LinkUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP;
}

}  // namespace

int RenameNoReplace(const std::string& from, const std::string& to) {
    return RenameNoReplace(from, to, RenameCalls{SystemRenameNoReplace, SystemLink});
}

int RenameNoReplace(const std::string& from, const std::string& to, const RenameCalls& calls) {
    if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
    if (!RenameUnsupported(errno)) return errno;

    if (calls.link(from.c_str(), to.c_str()) == 0) {
        // Both names now hold the file; the temporary one goes. Should that fail, the file is complete under
        // its real name all the same.
        ::unlink(from.c_str());
        return 0;
    }
    if (!LinkUnsupported(errno)) return errno;

    // lstat, not stat: a link standing at the name holds it, wherever it points.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
}

}  // namespace storage
