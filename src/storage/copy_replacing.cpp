/*
 * Copies a file in blocks of 1 MiB into a partial file beside the target, then leaves the outcome
 * to CommitPartial, which gets the descriptor, the success flag and both paths.
 */
#include "storage/copy_replacing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "storage/file_io.h"
#include "storage/fresh_file.h"
#include "storage/partial_name.h"

namespace storage {

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat status {};
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return false;
    }
    const std::string partial = PartialPathFor(target, "");
    const int out = CreateFreshFile(partial);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        // An error leaves the loop by the same break as the end of the file; only ok tells them
        // apart afterwards.
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // Reached after a failed copy too, with ok false, so that the partial file is not left behind.
    return CommitPartial(out, ok, partial, target);
}

}  // namespace storage
