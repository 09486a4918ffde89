#include "storage/fresh_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace storage {

int CreateFreshFile(const std::string& path, mode_t mode) {
    // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so where it is read.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(path.c_str(), kFlags, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    // unlink takes the name away, whatever it named; a link's target is not touched.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    // Should the name be taken again in between, this fails rather than write anywhere else.
    return ::open(path.c_str(), kFlags, mode);
}

}  // namespace storage
