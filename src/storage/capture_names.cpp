/*
 * Builds capture paths from an ID and a time, and takes them apart again by fixed character
 * positions. Stills and recordings share one path builder and differ in the year written in the
 * name and in the extension. ParseCaptureName checks length, digits, ranges and extension
 * together, while the smaller helpers look at single positions without that full check. The save
 * folder is created before the year folder, which lies inside it.
 */
#include "storage/capture_names.h"

#include <sys/stat.h>
#include <cstdio>

#include "storage/private_folder.h"
#include "storage/settings.h"

namespace storage {
namespace {

// The two years are separate because a recording of 2024 lies in folder 2024 but carries 2124 in
// its name.
std::string CapturePath(const std::string& saveFolder, int folderYear, int id, int nameYear,
                        const CaptureTime& t, const char* extension) {
    return saveFolder + std::to_string(folderYear) + "/" + CaptureFileName(id, nameYear, t, extension);
}

// Text that ends too early and a character that is no digit both give -1, so callers need only
// test for a negative value.
int DigitsAt(std::string_view text, std::size_t pos, std::size_t count) {
    if (text.size() < pos + count) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

std::string CaptureFileName(int id, int nameYear, const CaptureTime& t, std::string_view extension) {
    char name[64];
    // The widths are minimums: an ID above 99999999 would lengthen the name beyond what
    // ParseCaptureName accepts.
    std::snprintf(name, sizeof name, "%08d%04d%02d%02d%02d%02d%02d", id, nameYear, t.month, t.day, t.hour,
                  t.minute, t.second);
    return name + std::string(extension);
}

std::string StillPath(const std::string& saveFolder, int id, const CaptureTime& t) {
    return CapturePath(saveFolder, t.year, id, t.year, t, ".jpg");
}

std::string RecordingPath(const std::string& saveFolder, int id, const CaptureTime& t) {
    return CapturePath(saveFolder, t.year, id, t.year + 100, t, ".wmv");
}

std::optional<CaptureName> ParseCaptureName(std::string_view relativePath) {
    // Folder year 4, slash 1, ID 8, date and time 14, extension 4: together 31, or 29 with a
    // six-digit ID.
    constexpr std::size_t kCurrentLength = 31;
    constexpr std::size_t kLegacyLength = 29;
    const std::size_t length = relativePath.size();
    if (length != kCurrentLength && length != kLegacyLength) return std::nullopt;
    if (relativePath[4] != '/') return std::nullopt;
    CaptureName name;
    name.legacy = length == kLegacyLength;
    const std::size_t idDigits = name.legacy ? 6 : 8;
    name.folderYear = DigitsAt(relativePath, 0, 4);
    name.id = DigitsAt(relativePath, 5, idDigits);
    std::size_t pos = 5 + idDigits;
    CaptureTime& t = name.time;
    t.year = DigitsAt(relativePath, pos, 4);
    t.month = DigitsAt(relativePath, pos + 4, 2);
    t.day = DigitsAt(relativePath, pos + 6, 2);
    t.hour = DigitsAt(relativePath, pos + 8, 2);
    t.minute = DigitsAt(relativePath, pos + 10, 2);
    t.second = DigitsAt(relativePath, pos + 12, 2);
    // Month to second need no test here, since the -1 of a failed read falls outside their ranges
    // below.
    if (name.folderYear < 0 || name.id < 0 || t.year < 0) return std::nullopt;
    // A second of 60 is what the clock shows during a leap second.
    if (!InRange(t.month, 1, 12) || !InRange(t.day, 1, 31) || !InRange(t.hour, 0, 23) ||
        !InRange(t.minute, 0, 59) || !InRange(t.second, 0, 60))
        return std::nullopt;
    name.extension = std::string(relativePath.substr(length - 4));
    bool known = false;
    for (std::string_view extension : {".jpg", ".wmv", ".JPG", ".WMV", ".avi", ".AVI"})
        known = known || name.extension == extension;
    if (!known) return std::nullopt;
    name.temporary = IsTemporaryName(relativePath);
    return name;
}

std::string RelativePathOf(const std::string& fullPath) {
    return fullPath.size() <= 31 ? fullPath : fullPath.substr(fullPath.size() - 31);
}

bool ListEntryNames(const std::string& fullPath, const std::string& rel) {
    // find reports an empty needle as found at 0, so without the first test an empty entry would
    // match every capture.
    return !rel.empty() && RelativePathOf(fullPath).find(rel) != std::string::npos;
}

int IdOfRelativePath(std::string_view relativePath) {
    return DigitsAt(relativePath, 5, IsLegacyRelativePath(relativePath) ? 6 : 8);
}

bool IsLegacyRelativePath(std::string_view relativePath) {
    return relativePath.size() <= 30;
}

bool IsTemporaryName(std::string_view nameOrPath) {
    // Seventeen before the end is the second digit of the year: '0' in 2024, '1' in a recording's
    // 2124.
    return nameOrPath.size() >= 17 && nameOrPath[nameOrPath.size() - 17] == '1';
}

bool CaptureExists(const std::string& path) {
    if (!HasCaptureExtension(path)) return false;
    // stat would stop at the NUL and test the shorter path in front of it.
    if (path.find('\0') != std::string::npos) return false;
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string YearFolder(const std::string& saveFolder, int year) {
    return saveFolder + std::to_string(year);
}

void PrepareSaveFolders(const std::string& dataFolder, Settings& settings, int year) {
    if (settings.Get(kSaveFolder).empty()) settings.Set(kSaveFolder, dataFolder + "gazou/");
    CreateSaveFolders(settings.Get(kSaveFolder), year);
}

void CreateSaveFolders(const std::string& saveFolder, int year) {
    CreatePrivateFolder(saveFolder);
    CreateFolderLikeItsParent(YearFolder(saveFolder, year));
}

}  // namespace storage
