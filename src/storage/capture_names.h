#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/capture_clock.h"
#include "storage/capture_kinds.h"

// Capture files carry their record in their name: patient ID and capture time, in one folder per year
// below the save folder. "2024/0000123420240615103045.jpg" is patient 1234, 15 June 2024 10:30:45.
namespace storage {

class Settings;

// What follows the ID in a capture's file name: YYYYMMDDhhmmss and a four-character extension.
inline constexpr std::size_t kCaptureNameTailLength = 18;

// "<%08d id><%04d nameYear><MMDDhhmmss><extension>": the file name every capture carries.
std::string CaptureFileName(int id, int nameYear, const CaptureTime& t, std::string_view extension);

// "<save folder><year>/<%08d id><year><MMDDhhmmss>.jpg"
std::string StillPath(const std::string& saveFolder, int id, const CaptureTime& t);

// As a still but ".wmv" and with year + 100 in the name: the mark of the examination's temporary recording.
std::string RecordingPath(const std::string& saveFolder, int id, const CaptureTime& t);

// A capture's relative path taken apart.
struct CaptureName {
    int folderYear = 0;
    int id = 0;
    CaptureTime time;       // as written in the name: a temporary recording carries its year + 100
    std::string extension;  // ".jpg", ".wmv", ".JPG", ".WMV", ".avi" or ".AVI"
    bool legacy = false;    // six-digit ID
    bool temporary = false;
};

// Reads a relative path exactly as the program and its predecessors name captures: a four-digit year
// folder, '/', the ID (eight digits, six in a legacy name), the year, month, day, hour, minute and second,
// then one of the extensions the folder scan lists. Anything else (other characters, other lengths,
// fields out of range) is not a capture name.
std::optional<CaptureName> ParseCaptureName(std::string_view relativePath);

// The last 31 characters of a full path (the whole path when shorter): the form the data file stores.
std::string RelativePathOf(const std::string& fullPath);

// Does `rel` (an entry of the lists) name the capture at `fullPath`? A legacy entry is shorter than the
// 31 characters the data file keeps, so it is looked for inside them. An empty entry names nothing.
bool ListEntryNames(const std::string& fullPath, const std::string& rel);

// The ID in a relative path: 8 digits after the five-character year prefix for a current name
// (path longer than 30), 6 digits for a legacy name. -1 when those characters are not all digits.
int IdOfRelativePath(std::string_view relativePath);

// Legacy names (six-digit IDs) give relative paths of 29 characters; anything of 30 or fewer is legacy.
bool IsLegacyRelativePath(std::string_view relativePath);

// Temporary recordings carry year + 100: the character 17 places before the end is '1'. Works on bare
// names, relative and full paths, current and legacy. False when shorter than 17.
bool IsTemporaryName(std::string_view nameOrPath);

// True when the path contains ".jpg", ".wmv", ".avi", ".xlsx" or ".docm" and the file system has it.
// Other paths, and paths holding a NUL byte (no file has such a name), are reported absent without
// touching the disk.
bool CaptureExists(const std::string& path);

// "<save folder><year>", no trailing slash.
std::string YearFolder(const std::string& saveFolder, int year);

// Start-up preparation: an empty save folder setting becomes "<data folder>gazou/" (bounded like every
// setting); the save folder and the year folder are created. Creation failures are ignored (an existing
// folder is the normal case; a missing drive shows up later when a capture cannot be written).
void PrepareSaveFolders(const std::string& dataFolder, Settings& settings, int year);
// The save folder and its year folder, created when missing (failures ignored as above).
void CreateSaveFolders(const std::string& saveFolder, int year);

}  // namespace storage
