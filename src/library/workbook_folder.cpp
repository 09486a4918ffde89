/*
 * Gives the workbooks made for printing a folder of their own and clears old ones out of it. Names
 * are recognised by taking expected pieces off the front of a string_view, and the cleanup deletes
 * only regular files whose whole name is recognised that way. Preparing and cleaning both refuse a
 * folder that is really a link.
 */
#include "library/workbook_folder.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "library/compose_stills.h"

namespace library {

namespace {

// Takes exactly `count` digits, or leaves `rest` untouched. The digits are not checked as a date
// or time.
bool TakeDigits(std::string_view& rest, std::size_t count) {
    if (rest.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (std::isdigit(static_cast<unsigned char>(rest[i])) == 0) return false;
    rest.remove_prefix(count);
    return true;
}

bool TakeText(std::string_view& rest, std::string_view text) {
    if (rest.substr(0, text.size()) != text) return false;
    rest.remove_prefix(text.size());
    return true;
}

// "<stem>-YYYYMMDD-HHMMSS[-n].xlsx" followed by `rest`: what is left after the workbook's name, or nothing.
bool TakeWorkbookName(std::string_view& rest, std::string_view stem) {
    if (!TakeText(rest, stem) || !TakeText(rest, "-") || !TakeDigits(rest, 8) || !TakeText(rest, "-") ||
        !TakeDigits(rest, 6))
        return false;
    if (TakeText(rest, "-")) {
        std::size_t digits = 0;
        while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])) != 0) ++digits;
        // A "-" after the time must be followed by at least one digit, so "-103045-.xlsx" is
        // refused.
        if (digits == 0 || !TakeDigits(rest, digits)) return false;
    }
    return TakeText(rest, ".xlsx");
}

// The folder itself, a link standing there too: a trailing '/' would make lstat look through the link.
bool IsRealFolder(const std::string& folder) {
    // Drops the last character without looking at it, so the folder has to be passed with its
    // trailing '/'.
    const std::string name = folder.substr(0, folder.size() - 1);
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// dataFolder must end in '/': "/data/" gives "/data/workbooks/", while "/data" would give
// "/dataworkbooks/".
std::string WorkbookFolder(const std::string& dataFolder) {
    return dataFolder + "workbooks/";
}

std::string PrepareWorkbookFolder(const std::string& dataFolder) {
    const std::string folder = WorkbookFolder(dataFolder);
    // Creates one level only, so the data folder must exist. EEXIST passes because the folder is
    // normally there already; it may equally be a file or a link, which the next test finds.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return "cannot create " + folder + ": " + std::strerror(errno);
    if (!IsRealFolder(folder)) return "not a folder: " + folder;
    return {};
}

WorkbookNameKind KindOfWorkbookName(std::string_view name) {
    for (PrintLayout layout : {PrintLayout::kAllFour, PrintLayout::kLeftTwo, PrintLayout::kUpperTwo}) {
        std::string_view stem = FilesOf(layout).workbook;
        stem.remove_suffix(std::string_view(".xlsx").size());
        // Starts from the full name for each layout, because a failed match may already have taken
        // some pieces off.
        std::string_view rest = name;
        if (!TakeWorkbookName(rest, stem)) continue;
        if (rest.empty()) return WorkbookNameKind::kWorkbook;
        // Any other ending, such as ".part2", matches no layout and ends as kOther.
        if (rest == ".part") return WorkbookNameKind::kPartial;
    }
    return WorkbookNameKind::kOther;
}

WorkbookCleanup RemoveOldWorkbooks(const std::string& dataFolder, std::chrono::system_clock::time_point now) {
    WorkbookCleanup cleanup;
    const std::string folder = WorkbookFolder(dataFolder);
    if (!IsRealFolder(folder)) return cleanup;
    std::error_code ec;
    // Advancing with increment(ec) makes a read error end the loop instead of throwing; what was
    // removed until then is still reported.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const WorkbookNameKind kind = KindOfWorkbookName(name);
        if (kind == WorkbookNameKind::kOther) continue;
        const std::string path = folder + name;
        struct stat status {};
        // lstat does not follow links, so a link with a workbook's name is skipped and its target
        // left alone.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const auto modified = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
        // Only finished workbooks are spared by age. One exactly 168 hours old goes, one a second
        // younger stays, and so does one dated in the future.
        if (kind == WorkbookNameKind::kWorkbook && now - modified < kWorkbookKeepTime) continue;
        if (::unlink(path.c_str()) == 0)
            cleanup.removed.push_back(path);
        else
            cleanup.failed.push_back(path + ": " + std::strerror(errno));
    }
    return cleanup;
}

}  // namespace library
