#include "storage/settings.h"

#include <climits>
#include <vector>

#include "storage/cp932.h"
#include "storage/file_io.h"
#include "storage/line_reader.h"
#include "storage/reference_names.h"

namespace storage {
namespace {

// The names of the reference categories fill the slots from kRef0Text up to the save folder.
static_assert(kRef0Text + kReferenceCategories == kSaveFolder);

struct SettingEntry {
    std::string_view key;
    std::string_view defaultValue;
};

constexpr std::array<SettingEntry, kSettingCount> kEntries{{
    {"Camera Number:", "0"},
    {"Interlace Filter:", "0"},
    {"Video Display size(x,y):", "640,480"},
    {"(*)Video Capture size(x,y):", "640,480"},
    {"(*)Video Capture FPS:", "30"},
    {"(*)USBIO_loop:", "10"},
    {"(*)USBIO_latency:", "20"},
    {"(*)USBIO_sleep:", "500"},
    {"ref0 text:", "耳：正常"},
    {"ref1 text:", "中耳炎"},
    {"ref2 text:", "耳その他"},
    {"ref3 text:", "喉頭：正常"},
    {"ref4 text:", "喉頭"},
    {"ref5 text:", "咽頭、口腔、舌：正常"},
    {"ref6 text:", "咽頭"},
    {"ref7 text:", "口腔、舌"},
    {"ref8 text:", "その他"},
    {"ref9 text:", "その他２"},
    {"SaveFolder:", ""},
    {"BackupFolder:", ""},
    {"ID history:",
     "00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999,00001000"},
    {"PACS AE title:", ""},
    {"PACS host:", ""},
    {"PACS port:", ""},
    {"Own AE title:", "VISTREL"},
    {"Own port:", "11112"},
    {"Institution:", ""},
    {"UID root:", ""},
    {"Worklist AE title:", ""},
    {"Worklist host:", ""},
    {"Worklist port:", ""},
    {"Worklist station:", "own"},
    {"Worklist modality:", "ES"},
}};

// Groups of lines written together after the 21 every file has: the archive's, then the worklist's.
struct SettingGroup {
    int first;
    int end;
};
constexpr std::array<SettingGroup, 2> kOptionalGroups{{
    {kBaseSettingCount, kWorklistFirstSetting},
    {kWorklistFirstSetting, kSettingCount},
}};

// Whether the file needs a group's lines: one of them is no longer its default.
bool GroupLinesNeeded(const Settings& settings, SettingGroup group) {
    for (int slot = group.first; slot < group.end; ++slot)
        if (settings.Get(slot) != kEntries[slot].defaultValue) return true;
    return false;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kSettingCount;
}

// Configuration lines are short; a longer one is read up to this many bytes, far more than any value keeps.
constexpr std::size_t kMaxConfigLineLength = 4096;

// A value as it will be kept: the longest start of it that fits the 199-byte slot, cut on a whole
// character. A start that CP932 can hold is measured in CP932 bytes, as the file of an existing
// installation stores it; from the first character CP932 cannot hold on, the start is measured in UTF-8
// bytes, as the file will then be written. A kept value is kept unchanged by a second pass, so it survives
// saving and loading byte for byte.
// Line breaks become blanks: each value is one line of the file, and a break would turn the rest of the
// value into a line of its own, possibly another key's.
std::string BoundValue(std::string_view utf8) {
    std::string value = WellFormedUtf8(utf8);
    for (char& c : value)
        if (c == '\n' || c == '\r') c = ' ';
    if (value.size() <= kSettingMaxBytes) return value;  // no encoding is longer than UTF-8
    std::size_t kept = 0;
    std::size_t cp932Bytes = 0;
    bool fits = true;
    for (std::size_t pos = 0; pos < value.size();) {
        const std::size_t next = pos + Utf8CharLength(value, pos);
        if (fits) {
            const std::string_view character = std::string_view(value).substr(pos, next - pos);
            const std::string encoded = Utf8ToCp932(character);
            if (Cp932ToUtf8(encoded) == character)
                cp932Bytes += encoded.size();
            else
                fits = false;
        }
        // CP932 never takes more bytes than UTF-8, so once the measure passes the slot, every longer
        // start does too.
        if ((fits ? cp932Bytes : next) > kSettingMaxBytes) break;
        kept = next;
        pos = next;
    }
    value.resize(kept);
    return value;
}

// Reads an integer the way "%d" does: leading white space, an optional sign, at least one digit.
// Out-of-range numbers are clamped instead of being undefined. Returns the position after the number.
bool ReadInt(std::string_view s, std::size_t& pos, int& value) {
    std::size_t i = pos;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t digitsStart = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digitsStart) return false;
    if (negative) v = -v;
    value = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    pos = i;
    return true;
}

// "%d,%d": the count of numbers read (0, 1 or 2).
int ScanPair(std::string_view s, int& first, int& second) {
    std::size_t pos = 0;
    if (!ReadInt(s, pos, first)) return 0;
    if (pos >= s.size() || s[pos] != ',') return 1;
    ++pos;
    return ReadInt(s, pos, second) ? 2 : 1;
}

}  // namespace

std::string_view SettingKey(int slot) {
    return ValidSlot(slot) ? kEntries[slot].key : std::string_view();
}

std::string_view SettingDefault(int slot) {
    return ValidSlot(slot) ? kEntries[slot].defaultValue : std::string_view();
}

Settings::Settings() {
    for (int i = 0; i < kSettingCount; ++i) m_values[i] = std::string(kEntries[i].defaultValue);
}

Settings::Settings(const Settings& other) {
    std::lock_guard lock(other.m_mutex);
    m_values = other.m_values;
}

Settings& Settings::operator=(const Settings& other) {
    if (this == &other) return *this;
    std::array<std::string, kSettingCount> copy;
    {
        std::lock_guard lock(other.m_mutex);
        copy = other.m_values;
    }
    std::lock_guard lock(m_mutex);
    m_values = std::move(copy);
    return *this;
}

std::string Settings::Get(int slot) const {
    if (!ValidSlot(slot)) return {};
    std::lock_guard lock(m_mutex);
    return m_values[slot];
}

void Settings::Set(int slot, std::string_view utf8) {
    if (!ValidSlot(slot)) return;
    std::string bounded = BoundValue(utf8);
    std::lock_guard lock(m_mutex);
    m_values[slot] = std::move(bounded);
}

int Settings::SettingInt(int slot) const {
    const std::string value = Get(slot);
    const std::size_t comma = value.find(',');
    if (comma != std::string::npos && value.find(',', comma + 1) != std::string::npos) return -1;
    int first = 0;
    int second = 0;
    if (comma != std::string::npos) return ScanPair(value, first, second) >= 1 ? first : 0;
    std::size_t pos = 0;
    return ReadInt(value, pos, first) ? first : 0;
}

int Settings::CaptureSizeHeight() const {
    const std::string value = Get(kCaptureSize);
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos) return -1;
    int first = 0;
    int second = 0;
    return ScanPair(value, first, second) == 2 ? second : 0;
}

bool Settings::CaptureSizeValid() const {
    const std::size_t length = Utf8ToCp932(Get(kCaptureSize)).size();
    return length >= 5 && length <= 9;
}

LoadOutcome LoadSettings(const std::string& configPath, Settings& settings) {
    std::string content;
    switch (ReadExistingFile(configPath, content)) {
        case ReadStatus::kMissing:
            // First start: a file of defaults, without a message.
            settings = Settings();
            SaveSettings(configPath, settings);
            return LoadOutcome::kCreatedDefaults;
        case ReadStatus::kUnreadable:
            // The file holds the clinic's folders: never overwrite what could not be read.
            settings = Settings();
            return LoadOutcome::kUnreadable;
        case ReadStatus::kRead:
            break;
    }

    // Files of existing installations are CP932; a file holding a value CP932 cannot express is UTF-8.
    // CP932 text with Japanese in it is practically never well-formed UTF-8, and ASCII reads alike in both.
    const bool utf8 = IsValidUtf8(content);
    std::array<bool, kSettingCount> found{};
    std::array<std::string, kSettingCount> values;
    ForEachLineOfText(content, kMaxConfigLineLength, [&](std::string_view line, bool) {
        if (line.empty()) return true;
        // A line belongs to a key when it starts with the key's first character and contains the key;
        // the value is what follows the key's length. Every key is tried, so a later line wins.
        for (int slot = 0; slot < kSettingCount; ++slot) {
            const std::string_view key = kEntries[slot].key;
            if (line.front() != key.front() || line.find(key) == std::string_view::npos) continue;
            const std::string_view raw =
                line.size() > key.size() ? line.substr(key.size()) : std::string_view();
            values[slot] = utf8 ? std::string(raw) : Cp932ToUtf8(raw);
            found[slot] = true;
        }
        return true;
    });
    for (int slot = 0; slot < kSettingCount; ++slot)
        settings.Set(slot, found[slot] ? std::string_view(values[slot]) : kEntries[slot].defaultValue);
    return LoadOutcome::kLoaded;
}

bool SaveSettings(const std::string& configPath, const Settings& settings) {
    // CP932 as long as every value fits it, so the file stays what existing installations and their
    // editors expect; UTF-8 as soon as one value does not (a folder such as /home/josé/gazou/).
    std::string cp932;
    std::string utf8;
    bool allFit = true;
    std::vector<int> slots;
    for (int slot = 0; slot < kBaseSettingCount; ++slot) slots.push_back(slot);
    for (const SettingGroup group : kOptionalGroups)
        if (GroupLinesNeeded(settings, group))
            for (int slot = group.first; slot < group.end; ++slot) slots.push_back(slot);
    for (const int slot : slots) {
        const std::string value = settings.Get(slot);
        const std::string encoded = Utf8ToCp932(value);
        allFit = allFit && Cp932ToUtf8(encoded) == value;
        cp932.append(kEntries[slot].key).append(encoded).append(1, '\n');
        utf8.append(kEntries[slot].key).append(value).append(1, '\n');
    }
    // A CP932 text that happens to be well-formed UTF-8 would be read back as UTF-8: write it as UTF-8.
    const bool useCp932 = allFit && (cp932 == utf8 || !IsValidUtf8(cp932));
    // Written beside the old file and renamed over it: a crash or a full disk leaves either the old or the
    // new configuration, never a truncated one (a damaged capture size stops the next start-up).
    return WriteFileAtomically(configPath, useCp932 ? cp932 : utf8);
}

std::string LoadConMessage(const std::string& configPath) {
    return "LoadCon " + configPath + " is destroyed.\ndelete the " + configPath + " and run Quorvane2.exe.";
}

std::string SaveConMessage(const std::string& configPath) {
    return "SaveCon " + configPath + " is destroyed.\ndelete the " + configPath + " and run Quorvane2.exe.";
}

}  // namespace storage
