#include "storage/partial_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "storage/capture_names.h"
#include "storage/copy_no_replace.h"
#include "storage/partial_name.h"

namespace storage {

namespace {

bool IsYearFolderName(std::string_view name) {
    if (name.size() != 4) return false;
    for (const char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

// The digits a partial name begins with (after the dot that hides a backup copy): the capture's ID and time.
std::string_view LeadingDigits(std::string_view name) {
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    std::size_t length = 0;
    while (length < name.size() && name[length] >= '0' && name[length] <= '9') ++length;
    return name.substr(0, length);
}

// The capture names a partial file may belong to: the stem with every extension a capture or its export
// carries.
constexpr std::string_view kTargetExtensions[] = {".jpg", ".JPG", ".wmv", ".WMV", ".avi", ".AVI", ".mp4"};

// The extensions PartialPathFor is given: a plain copy, a trim or re-stamp (".asf"), the re-stamp's staged
// clip (".restamped.asf"), the MP4 export (".mp4").
constexpr std::string_view kPartialExtensions[] = {"", ".asf", ".restamped.asf", ".mp4"};

void RemoveInYearFolder(int rootFd, const std::string& folder, const std::string& year, PartialSide side,
                        PartialCleanup& cleanup) {
    // Opened by its name in the root, not by a path with a trailing slash, which would follow a link.
    const int fd = ::openat(rootFd, year.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (IsLeftoverPartialName(year, entry->d_name, side)) names.emplace_back(entry->d_name);
    for (const std::string& name : names) {
        const std::string path = folder + name;
        struct stat status {};
        if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::unlinkat(fd, name.c_str(), 0) == 0) {
            cleanup.removed.push_back(path);
        } else {
            cleanup.failed.push_back(path + ": " + std::strerror(errno));
        }
    }
    ::closedir(dir);  // closes fd too
}

void RemoveBelow(std::string root, PartialSide side, PartialCleanup& cleanup) {
    if (root.empty()) return;
    if (root.back() != '/') root += '/';
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> years;
    while (const dirent* entry = ::readdir(dir))
        if (IsYearFolderName(entry->d_name)) years.emplace_back(entry->d_name);
    for (const std::string& year : years) RemoveInYearFolder(fd, root + year + "/", year, side, cleanup);
    ::closedir(dir);  // closes fd too
}

}  // namespace

bool IsLeftoverPartialName(std::string_view yearFolder, std::string_view name, PartialSide side) {
    const std::string stem(LeadingDigits(name));
    if (!ParseCaptureName(std::string(yearFolder) + "/" + stem + ".jpg")) return false;
    for (std::string_view extension : kTargetExtensions) {
        const std::string target = stem + std::string(extension);
        if (name == PartialCopyName(target)) return true;
        if (side != PartialSide::kSaveFolder) continue;
        for (std::string_view partial : kPartialExtensions)
            if (name == PartialPathFor(target, partial)) return true;
        // The re-stamp of a recording writes its staged clip through the trim, under the trim's partial name.
        if (name == PartialPathFor(PartialPathFor(target, ".restamped.asf"), ".asf")) return true;
    }
    return false;
}

PartialCleanup RemoveLeftoverPartials(const std::string& saveFolder, const std::string& backupFolder) {
    PartialCleanup cleanup;
    RemoveBelow(saveFolder, PartialSide::kSaveFolder, cleanup);
    RemoveBelow(backupFolder, PartialSide::kBackup, cleanup);
    return cleanup;
}

void ReportLeftoverPartials(const PartialCleanup& cleanup, std::FILE* out) {
    for (const std::string& path : cleanup.removed)
        std::fprintf(out, "removed the partial file of an interrupted copy: %s\n", path.c_str());
    for (const std::string& failure : cleanup.failed)
        std::fprintf(out, "cannot remove the partial file of an interrupted copy %s\n", failure.c_str());
}

void CleanUpLeftoverPartials(const std::string& saveFolder, const std::string& backupFolder) {
    ReportLeftoverPartials(RemoveLeftoverPartials(saveFolder, backupFolder), stderr);
}

}  // namespace storage
