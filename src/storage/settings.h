#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace storage {

// Slots of the configuration values, in the order of their lines in the configuration file.
enum SettingSlot : int {
    kCameraNumber = 0,
    kInterlaceFilter,
    kDisplaySize,
    kCaptureSize,
    kCaptureFps,
    kUsbioLoop,
    kUsbioLatency,
    kUsbioSleep,
    kRef0Text,  // 8..17 are the names of reference categories 0..9
    kSaveFolder = 18,
    kBackupFolder = 19,
    kIdHistory = 20,
    // The clinic's DICOM archive. A file has these lines only once one of them differs from its default,
    // so the configuration of a clinic without an archive stays the 21 lines it always had.
    kPacsAeTitle = 21,
    kPacsHost,
    kPacsPort,
    kOwnAeTitle,
    kOwnPort,
    kInstitution,
    kUidRoot,
    // The clinic's modality worklist, asked for the patients scheduled today. Like the archive's, these
    // lines are written only once one of them differs from its default, so a file written before the
    // worklist (with or without the archive's lines) reads and writes back unchanged.
    kWorklistAeTitle = 28,
    kWorklistHost,
    kWorklistPort,
    kWorklistStation,   // "own" (default): only steps scheduled for this program's AE title; "any": every
                        // station
    kWorklistModality,  // "ES" (default): only endoscopy steps; "any": every modality
};
inline constexpr int kSettingCount = 33;
// The slots every configuration file has, and the first of the archive's.
inline constexpr int kBaseSettingCount = 21;
// The first of the worklist's slots, one past the archive's.
inline constexpr int kWorklistFirstSetting = kWorklistAeTitle;

// A value holds at most this many bytes (the slot was a 200-byte buffer): counted in CP932 for the part
// CP932 can hold, in UTF-8 from the first character it cannot.
inline constexpr std::size_t kSettingMaxBytes = 199;

// Key text of a slot including its trailing colon, and its default value; UTF-8. Empty for a bad slot.
std::string_view SettingKey(int slot);
std::string_view SettingDefault(int slot);

// The values, held in memory as UTF-8. Thread-safe: the capture thread reads and writes slots
// (the capture size) while the user-interface thread works with others.
class Settings {
public:
    Settings();  // every slot at its default

    Settings(const Settings& other);
    Settings& operator=(const Settings& other);

    std::string Get(int slot) const;  // "" for a slot outside 0..kSettingCount-1

    // Stores the value cut on a whole character to at most 199 bytes (kSettingMaxBytes); line breaks
    // become blanks (a value is one line of the file) and bytes that are not UTF-8 become '?'. A stored
    // value survives SaveSettings and LoadSettings unchanged. A slot outside 0..kSettingCount-1 is ignored.
    void Set(int slot, std::string_view utf8);

    // The first integer of the value. With one comma it is the first of "%d,%d"; with a second comma
    // after the first the result is -1. A value that does not start with a number gives 0.
    int SettingInt(int slot) const;

    // The second integer of the capture size "%d,%d"; -1 without a comma or with more than one;
    // 0 when the numbers cannot be read.
    int CaptureSizeHeight() const;

    // A capture size of 5..9 bytes (CP932) is the only sign of an intact configuration file.
    bool CaptureSizeValid() const;

private:
    mutable std::mutex m_mutex;
    std::array<std::string, kSettingCount> m_values;
};

enum class LoadOutcome {
    kLoaded,
    kCreatedDefaults,  // there was no file: one of defaults was written
    kUnreadable,       // a file is there but cannot be read (no permission, a folder, a link loop, an I/O
                       // error): the settings hold their defaults and nothing was written
};

// Reads the configuration file (LF or CR LF line ends). A file that is well-formed UTF-8 is read as
// UTF-8, any other as CP932. Only when no file exists is one of defaults written. Keys missing from the
// file take their defaults.
LoadOutcome LoadSettings(const std::string& configPath, Settings& settings);

// Writes the 21 lines (with the archive's after them once one is set, then the worklist's once one is set) in
// CP932 when every value fits it, otherwise in UTF-8 (the reader tells them apart), through a temporary file
// in the same folder (flushed and synced) renamed over the old file, so a failed write never leaves a
// truncated configuration. False on any I/O failure; the old file is then untouched.
bool SaveSettings(const std::string& configPath, const Settings& settings);

// Texts shown when the capture size is damaged at start-up (then the program ends) and at shutdown.
std::string LoadConMessage(const std::string& configPath);
std::string SaveConMessage(const std::string& configPath);

}  // namespace storage
