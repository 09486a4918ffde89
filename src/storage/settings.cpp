#include "storage/settings.h"

#include <climits>
#include <fstream>
#include <iterator>

#include "storage/cp932.h"
#include "storage/file_io.h"

namespace storage {
namespace {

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
}};

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kSettingCount;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// A value as it will be kept: unchanged when it is valid UTF-8 that fits 199 CP932 bytes; otherwise cut on
// a whole CP932 character (what the file would hold anyway) and brought back to UTF-8.
// Line breaks become blanks: each value is one line of the file, and a break would turn the rest of the
// value into a line of its own, possibly another key's.
std::string BoundValue(std::string_view utf8) {
    std::string value(utf8);
    for (char& c : value)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string encoded = Utf8ToCp932(value);
    if (encoded.size() <= kSettingMaxBytes && IsValidUtf8(value)) return value;
    return Cp932ToUtf8(TruncateCp932(encoded, kSettingMaxBytes));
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
    std::ifstream in(configPath, std::ios::binary);
    if (!in) {
        // A missing or unreadable file is replaced by one of defaults, without a message.
        settings = Settings();
        SaveSettings(configPath, settings);
        return LoadOutcome::kCreatedDefaults;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::array<bool, kSettingCount> found{};
    std::array<std::string, kSettingCount> values;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // A line belongs to a key when it starts with the key's first character and contains the key;
        // the value is what follows the key's length. Every key is tried, so a later line wins.
        for (int slot = 0; slot < kSettingCount; ++slot) {
            const std::string_view key = kEntries[slot].key;
            if (line.front() != key.front() || line.find(key) == std::string_view::npos) continue;
            values[slot] = Cp932ToUtf8(TruncateCp932(line.substr(key.size()), kSettingMaxBytes));
            found[slot] = true;
        }
    }
    for (int slot = 0; slot < kSettingCount; ++slot)
        settings.Set(slot, found[slot] ? std::string_view(values[slot]) : kEntries[slot].defaultValue);
    return LoadOutcome::kLoaded;
}

bool SaveSettings(const std::string& configPath, const Settings& settings) {
    std::string content;
    for (int slot = 0; slot < kSettingCount; ++slot) {
        content += kEntries[slot].key;
        content += Utf8ToCp932(settings.Get(slot));
        content += '\n';
    }
    // Written beside the old file and renamed over it: a crash or a full disk leaves either the old or the
    // new configuration, never a truncated one (a damaged capture size stops the next start-up).
    return WriteFileAtomically(configPath, content);
}

std::string LoadConMessage(const std::string& configPath) {
    return "LoadCon " + configPath + " is destroyed.\ndelete the " + configPath + " and run Quorvane2.exe.";
}

std::string SaveConMessage(const std::string& configPath) {
    return "SaveCon " + configPath + " is destroyed.\ndelete the " + configPath + " and run Quorvane2.exe.";
}

}  // namespace storage
