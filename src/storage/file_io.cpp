/*
 * Reads, appends to and replaces files with POSIX calls, reporting their failures through return
 * values. For an atomic replacement the content goes to a file beside the target, and
 * CommitPartial renames it over the target once complete, so a reader finds either the old content
 * or the new. WriteWholeFile gives no such guarantee, because it writes under the final name.
 */
#include "storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "storage/fresh_file.h"

namespace storage {

// One write call may take only part of the data, so the loop continues from where it stopped. A
// result of 0 counts as failure; retrying it could loop forever.
bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    return ReadExistingFile(path, content) == ReadStatus::kRead;
}

ReadStatus ReadExistingFile(const std::string& path, std::string& content) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A dangling link also reports ENOENT; it still stands there, so only a name with no entry at all
        // counts as missing.
        struct stat status {};
        return errno == ENOENT && ::lstat(path.c_str(), &status) != 0 ? ReadStatus::kMissing
                                                                      : ReadStatus::kUnreadable;
    }
    struct stat status {};
    // The size only saves reallocations; the loop below reads to the end even if the file has
    // grown since.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        content.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) content.clear();
    return ok ? ReadStatus::kRead : ReadStatus::kUnreadable;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
    const int fd = CreateFreshFile(path);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content.data(), content.size());
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool AppendToFile(const std::string& path, const std::string& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat status {};
    const bool sized = ::fstat(fd, &status) == 0;
    bool ok = WriteAll(fd, data.data(), data.size());
    // Cuts off a partly written line: if 10 of 32 bytes reached a 310-byte file, it goes back to
    // 310.
    if (!ok && sized) {
        const int ignored = ::ftruncate(fd, status.st_size);
        (void)ignored;
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    const std::string tempPath = path + ".tmp";
    const int fd = CreateFreshFile(tempPath);
    if (fd < 0) return false;
    // CommitPartial takes over the descriptor and the temporary file, closing the one and renaming
    // or removing the other.
    return CommitPartial(fd, WriteAll(fd, content.data(), content.size()), tempPath, path);
}

bool CommitPartial(int fd, bool written, const std::string& partial, const std::string& target) {
    bool ok = written;
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on incomplete content.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(partial.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(partial.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    // A failure here is ignored, because the rename has already taken effect.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace storage
