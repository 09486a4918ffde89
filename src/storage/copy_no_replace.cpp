/*
 * Writes each copy under a hidden partial name beside the target, then gives it the real name by a
 * rename that refuses to replace. CopyFileNoReplace syncs its one file and commits at once;
 * CopyToPartial and CommitPartial are separate so that many copies can share one SyncFileSystemOf
 * call between them. The steps are linked by the target path alone, from which the partial name is
 * derived anew each time. Failures travel as text, and an empty string means success.
 */
#include "storage/copy_no_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "storage/fresh_file.h"
#include "storage/rename_no_replace.h"

namespace storage {

namespace {

// Reads errno, so it must be called straight after the call that failed, before another one
// changes it.
std::string Reason(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Owns one descriptor and closes it on every way out; a negative one is held but never closed.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Lets the caller close the descriptor itself and see the result, which the destructor
    // ignores.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Copies the whole open source to the open target; "" or the reason.
std::string CopyBytes(int in, int out, const std::string& source, const std::string& partial,
                      const std::atomic<bool>* stop) {
    constexpr std::size_t kChunk = 8u << 20;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        // Looked at once per round, so a stop waits for at most one chunk of 8 MiB, or one buffer
        // of 1 MiB.
        if (stop != nullptr && stop->load()) return "stopped before " + source + " was copied";
        if (kernelCopy) {
            // With null offsets the kernel moves both files' own positions, so a later switch to
            // read and write goes on where this left off.
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (n > 0) continue;
            if (n == 0) return {};
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return Reason("cannot write", partial);
            kernelCopy = false;  // this pair of file systems wants plain reads and writes
            buffer.resize(1u << 20);
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return Reason("cannot read", source);
        }
        // write may take fewer bytes than offered; the rest is offered again from where it
        // stopped.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return Reason("cannot write", partial);
            }
            done += put;
        }
    }
}

}  // namespace

// "2024/0000123420240615103045.jpg" gives "2024/.0000123420240615103045.part". Targets that differ
// only in their extension share one partial name, so their copies must not overlap.
std::string PartialCopyName(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + "." + name + ".part";
}

namespace {

// Copies into the partial file; with sync the file is synced before it is closed.
std::string CopyIntoPartial(const std::string& source, const std::string& target,
                            const std::atomic<bool>* stop, bool sync) {
    struct stat existing {};
    // lstat sees a link itself, even one that leads nowhere, so a link at the target also counts
    // as taken. This test spares a useless copy; the rename in CommitPartial has the last word.
    if (::lstat(target.c_str(), &existing) == 0) return "already there, not replaced: " + target;

    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return Reason("cannot open", source);
    struct stat sourceStatus {};
    if (::fstat(in.get(), &sourceStatus) != 0) return Reason("cannot read", source);
    if (!S_ISREG(sourceStatus.st_mode)) return "not a file: " + source;

    const std::string partial = PartialCopyName(target);
    // A partial file is ours by its name: one left by a run that was cut short is replaced, and a link
    // standing there is removed, not written through.
    Fd out(CreateFreshFile(partial));
    if (out.get() < 0) return Reason("cannot create", partial);

    std::string failure = CopyBytes(in.get(), out.get(), source, partial, stop);
    if (failure.empty() && sync && ::fsync(out.get()) != 0) failure = Reason("cannot write", partial);
    if (failure.empty()) {
        // Set after the last write, because writing moves the modification time to the present.
        const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
        if (::futimens(out.get(), times) != 0) failure = Reason("cannot set the time of", partial);
    }
    // Some file systems report a failed write only at close, so the result counts. An earlier
    // failure keeps its own reason.
    if (::close(out.release()) != 0 && failure.empty()) failure = Reason("cannot write", partial);
    if (!failure.empty()) ::unlink(partial.c_str());
    return failure;
}

}  // namespace

std::string CopyToPartial(const std::string& source, const std::string& target,
                          const std::atomic<bool>* stop) {
    // Not synced: SyncFileSystemOf must succeed before CommitPartial, or a power cut could leave
    // the real name on incomplete data.
    return CopyIntoPartial(source, target, stop, false);
}

void DiscardPartial(const std::string& target) {
    ::unlink(PartialCopyName(target).c_str());
}

std::string SyncFileSystemOf(const std::string& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0) return Reason("cannot write to", folder);
    return {};
}

std::string CommitPartial(const std::string& target) {
    const std::string partial = PartialCopyName(target);
    // A target that appeared after the check in CopyIntoPartial is still kept, and shows up here
    // as EEXIST.
    const int error = RenameNoReplace(partial, target);
    ::unlink(partial.c_str());  // after a failure the partial file goes; after a move nothing is left there
    if (error == 0) return {};
    if (error == EEXIST) return "already there, not replaced: " + target;
    return "cannot create " + target + ": " + std::strerror(error);
}

std::string CopyFileNoReplace(const std::string& source, const std::string& target,
                              const std::atomic<bool>* stop) {
    const std::string failure = CopyIntoPartial(source, target, stop, true);
    return failure.empty() ? CommitPartial(target) : failure;
}

}  // namespace storage
