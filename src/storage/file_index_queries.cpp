// The searches that select by their own rules instead of one patient ID: by date and all reference
// categories.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "storage/file_index.h"
#include "storage/line_scan.h"

namespace storage {
namespace {

// The date, time and extension at the end of a name: the sort key of a search by date.
constexpr std::size_t kDateKeyLength = 18;
constexpr std::size_t kDateLength = 8;

// Whether a date text occurs in the eight-character date at the start of a key, with the key's second
// character read as '0' (a temporary recording's year 21xx is the day of 20xx). A million lines are tested
// per search, so the date is compared as one 64-bit word instead of character by character.
class DateMatcher {
public:
    explicit DateMatcher(const std::string& text) : m_length(text.size()) {
        if (m_length > kDateLength) return;
        std::memcpy(&m_text, text.data(), m_length);
        m_mask = m_length == kDateLength ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * m_length)) - 1;
    }

    bool Matches(const char* key) const {
        if (m_length > kDateLength) return false;  // longer than any date
        unsigned char date[kDateLength];
        std::memcpy(date, key, kDateLength);
        date[1] = '0';
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t word;
            std::memcpy(&word, date, kDateLength);
            for (std::size_t offset = 0; offset + m_length <= kDateLength; ++offset)
                if (((word >> (8 * offset)) & m_mask) == m_text) return true;
            return false;
        } else {
            const auto* text = reinterpret_cast<const unsigned char*>(&m_text);
            for (std::size_t offset = 0; offset + m_length <= kDateLength; ++offset)
                if (std::memcmp(date + offset, text, m_length) == 0) return true;
            return false;
        }
    }

private:
    std::size_t m_length;
    std::uint64_t m_text = 0;  // the text's bytes in memory order
    std::uint64_t m_mask = 0;
};

// A line of the "All files" view: its key is the name padded to eight ID digits and ':'.
struct ReferenceMatch {
    std::string entry;      // key, then the line
    std::size_t lineStart;  // where the line begins in entry
};

}  // namespace

template <typename OnLine>
void FileIndex::ScanDataLinesLocked(OnLine onLine) const {
    // A data file that cannot be opened reads as empty.
    if (m_unsaved)
        ScanLinesOfText(*m_unsaved, kMaxDataLineLength, onLine);
    else
        ScanLinesOfFile(m_dataFilePath, kMaxDataLineLength, onLine);
}

DateQueryResult FileIndex::DateQuery(const std::string& dateText) {
    std::lock_guard lock(m_mutex);
    const DateMatcher matcher(dateText);
    std::vector<std::string> entries;  // key, ':', line
    int fileTotal = 0;
    ScanDataLinesLocked([&](std::string_view line, bool overlong) {
        ++fileTotal;
        if (overlong || line.size() < kDateKeyLength) return true;
        const char* key = line.data() + line.size() - kDateKeyLength;
        if (!matcher.Matches(key)) return true;
        std::string entry;
        entry.reserve(kDateKeyLength + 1 + line.size());
        entry.append(key, kDateKeyLength).append(1, ':').append(line);
        entries.push_back(std::move(entry));
        return entries.size() < static_cast<std::size_t>(kIdFileListSize);
    });

    // Plain byte order of the whole entry: date and time, then ".avi" < ".jpg" < ".wmv", then the line.
    std::sort(entries.begin(), entries.end());
    for (std::string& entry : entries) entry.erase(0, kDateKeyLength + 1);

    DateQueryResult result;
    result.fileTotal = fileTotal;
    result.dateMatchCount = static_cast<int>(entries.size());
    m_result.idFileList = std::move(entries);
    m_result.fileTotal = fileTotal;
    m_result.listTop = 0;
    return result;
}

void FileIndex::ReferenceQuery() {
    std::lock_guard lock(m_mutex);
    std::vector<ReferenceMatch> matches;
    int fileTotal = 0;
    ScanDataLinesLocked([&](std::string_view line, bool overlong) {
        ++fileTotal;
        // The name starts after the year folder and its slash; a reference ID starts with 9.
        if (overlong || line.size() < 6 || line[5] != '9') return true;
        ReferenceMatch match;
        match.entry.reserve(2 + 2 * line.size());
        if (line.size() <= 30) match.entry = "00";  // a legacy six-digit ID sorts as eight digits
        match.entry.append(line.substr(5)).append(1, ':');
        match.lineStart = match.entry.size();
        match.entry.append(line);
        matches.push_back(std::move(match));
        return matches.size() < static_cast<std::size_t>(kIdFileListSize);
    });

    std::sort(matches.begin(), matches.end(),
              [](const ReferenceMatch& a, const ReferenceMatch& b) { return a.entry < b.entry; });
    std::vector<std::string> list;
    list.reserve(matches.size());
    for (const ReferenceMatch& match : matches) {
        std::string line = match.entry.substr(match.lineStart);
        if (!list.empty() && list.back() == line) continue;  // the same copy listed twice
        list.push_back(std::move(line));
    }

    m_result.fileTotal = fileTotal;
    m_result.idMatchCount = static_cast<int>(matches.size());
    m_result.idFileList = std::move(list);
    m_result.listTop = 0;
}

}  // namespace storage
