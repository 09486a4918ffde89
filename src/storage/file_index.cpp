/*
 * Maintains the listing of captures and the results of the last query behind one mutex. When the
 * data file cannot be written, the whole listing moves into m_unsaved, which then replaces the
 * file as the source for reads until a write succeeds. Queries walk that source and fill m_result,
 * which the drop, rename and set methods edit without touching the file, so a deletion takes both
 * RemoveCaptureLine and DropFromLists. Methods ending in Locked expect the caller to hold the
 * mutex, which is not recursive.
 */
#include "storage/file_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "storage/capture_names.h"
#include "storage/file_io.h"
#include "storage/folder_of.h"
#include "storage/folder_scan.h"
#include "storage/line_reader.h"

namespace storage {

FileIndex::FileIndex(std::string dataFilePath, std::string saveFolder)
    : m_dataFilePath(std::move(dataFilePath)), m_saveFolder(std::move(saveFolder)) {}

void FileIndex::SetSaveFolder(std::string saveFolder) {
    std::lock_guard lock(m_mutex);
    m_saveFolder = std::move(saveFolder);
}

std::string FileIndex::SaveFolder() const {
    std::lock_guard lock(m_mutex);
    return m_saveFolder;
}

std::string FileIndex::DataFilePath() const {
    std::lock_guard lock(m_mutex);
    return m_dataFilePath;
}

// While m_unsaved is set the file lacks the latest changes, so the copy in memory must be read
// instead.
template <typename OnLine>
void FileIndex::ForEachDataLineLocked(OnLine onLine) const {
    const LineHandler handler = [&onLine](std::string_view line, bool overlong) {
        return onLine(line, overlong);
    };
    // A data file that cannot be opened reads as empty.
    if (m_unsaved)
        ForEachLineOfText(*m_unsaved, kMaxDataLineLength, handler);
    else
        ForEachLineOfFile(m_dataFilePath, kMaxDataLineLength, handler);
}

// Content must be the full listing, since it replaces whatever was there. Dropping m_unsaved on
// success switches reads back to the file; on failure the new text takes over from the file and
// from any earlier copy.
bool FileIndex::StoreLocked(std::string content) {
    if (WriteFileAtomically(m_dataFilePath, content)) {
        m_unsaved.reset();
        return true;
    }
    m_unsaved = std::move(content);
    return false;
}

// Holds the mutex during the whole scan, so appends from other threads wait and go into the new
// listing. The result lists keep their entries until the next query.
RebuildOutcome FileIndex::RebuildIndex() {
    std::lock_guard lock(m_mutex);
    std::string lines;
    RebuildOutcome outcome;
    outcome.captures = ScanCaptures(m_saveFolder, lines);
    // Never truncated in place: on a full disk that would leave an empty library at the next query.
    outcome.saved = StoreLocked(std::move(lines));
    m_result.fileTotal = outcome.captures;
    return outcome;
}

// Only the last path appended here is compared: A, A adds one line, but A, B, A adds three. The
// append's result can be ignored because a line the file refused is still in the listing that the
// query reads.
bool FileIndex::AppendCapture(const std::string& fullPath, int currentId) {
    std::lock_guard lock(m_mutex);
    if (fullPath == m_lastAppended) return false;
    AppendLineLocked(RelativePathOf(fullPath) + '\n');
    QueryIdLocked(currentId, true);
    m_lastAppended = fullPath;
    return true;
}

bool FileIndex::AppendToIndex(const std::string& fullPath) {
    std::lock_guard lock(m_mutex);
    return AppendLineLocked(RelativePathOf(fullPath) + '\n');
}

bool FileIndex::AppendLineLocked(const std::string& line) {
    if (m_unsaved) {
        // Moving the text out leaves m_unsaved set but with unspecified content; StoreLocked then
        // either resets it or assigns the new text before anything reads it.
        std::string content = std::move(*m_unsaved);
        content += line;
        return StoreLocked(std::move(content));
    }
    if (AppendToFile(m_dataFilePath, line)) return true;
    // The capture is on disk and must be listed: keep the listing in memory until a write succeeds.
    std::string content;
    ReadWholeFile(m_dataFilePath, content);
    // A last line without its newline would run into the new one, and neither capture would be
    // listed correctly.
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += line;
    return StoreLocked(std::move(content));
}

void FileIndex::RemoveCaptureLine(const std::string& fullPath) {
    std::lock_guard lock(m_mutex);
    std::string content;
    if (m_unsaved)
        content = *m_unsaved;
    else if (!ReadWholeFile(m_dataFilePath, content))
        return;
    // The scratch copy of the previous listing stays beside the data file.
    WriteWholeFile(FolderOf(m_dataFilePath) + "temp.txt", content);

    // The capture's line is its folder's last five characters and its name: 31 characters for a current
    // name, 29 for a legacy one. Whole lines are compared, so "x.jpg.bak" survives the removal of "x.jpg".
    const std::size_t slash = fullPath.find_last_of('/');
    const std::size_t nameLength = slash == std::string::npos ? fullPath.size() : fullPath.size() - slash - 1;
    // A 26-character name gives 26 + 5 = 31. The minimum matters for short paths: "a/x.jpg" has 7
    // characters but 5 + 5 = 10, and the subtraction below would wrap round.
    const std::size_t keyLength = std::min(fullPath.size(), nameLength + 5);
    const std::string_view key = std::string_view(fullPath).substr(fullPath.size() - keyLength);

    std::string kept;
    kept.reserve(content.size());
    // No line can exceed the content's own size, so with that limit lines beyond
    // kMaxDataLineLength are copied too.
    ForEachLineOfText(content, content.size(), [&](std::string_view line, bool) {
        if (line != key) {
            // A line that itself ends in CR keeps a CR LF end, so it reads back as the same line.
            kept += line;
            if (!line.empty() && line.back() == '\r') kept += '\r';
            kept += '\n';
        }
        return true;
    });
    StoreLocked(std::move(kept));
}

bool FileIndex::DataFileSaved() const {
    std::lock_guard lock(m_mutex);
    return !m_unsaved.has_value();
}

std::vector<std::string> FileIndex::DataLines() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    ForEachDataLineLocked([&](std::string_view line, bool overlong) {
        if (!overlong) lines.emplace_back(line);
        return true;
    });
    return lines;
}

void FileIndex::QueryId(int id, bool fourStillRefresh) {
    std::lock_guard lock(m_mutex);
    QueryIdLocked(id, fourStillRefresh);
}

// One pass collects matches with a sortable key, then the sorted lines replace the list. Reading
// ends at 10000 matches, so fileTotal covers only the lines read, and the sort orders the first
// 10000 in the file, which need not be the newest.
void FileIndex::QueryIdLocked(int id, bool fourStillRefresh) {
    // Only IDs that fit the name's field can match: eight digits for current names, six for legacy ones.
    char id8[16];
    char id6[16];
    std::snprintf(id8, sizeof id8, "%08d", id);
    std::snprintf(id6, sizeof id6, "%06d", id);
    // The printf widths are minimums: 123456789 prints nine digits, and comparing eight of them
    // would match patient 12345678. The range checks rule that out, and negative IDs too.
    const bool currentPossible = id >= 0 && id <= 99999999;
    const bool legacyPossible = id >= 0 && id <= 999999;

    struct Match {
        std::string key;  // padded name, ':', line: sorting it puts the newest capture first
        std::size_t lineStart;
    };
    std::vector<Match> matches;
    int fileTotal = 0;
    int matchCount = 0;
    ForEachDataLineLocked([&](std::string_view line, bool overlong) {
        ++fileTotal;
        const std::size_t length = line.size();
        if (overlong || length > kMaxDataLineLength) return true;
        const char* name = line.data() + 5;
        if (length > 30) {
            if (!currentPossible || std::memcmp(name, id8, 8) != 0) return true;
            std::string key;
            key.reserve(2 * length - 4);
            key.append(name, length - 5).append(1, ':').append(line);
            matches.push_back({std::move(key), length - 5 + 1});
        } else {
            // Lines too short for a six-digit ID (garbage, or a stray short name) never match.
            if (!legacyPossible || length < 5 + 6 || std::memcmp(name, id6, 6) != 0) return true;
            std::string key;
            key.reserve(2 * length - 2);
            // Two zeros pad a six-digit ID to eight, 001234 to 00001234, so legacy and current
            // names of one patient sort together by date. In a 29-character line the name has 24,
            // so the line starts at 2 + 24 + 1 = 27 in the key.
            key.append("00").append(name, length - 5).append(1, ':').append(line);
            matches.push_back({std::move(key), 2 + length - 5 + 1});
        }
        ++matchCount;
        return matches.size() < static_cast<std::size_t>(kIdFileListSize);
    });

    // Equal lines have equal keys, so sorting makes duplicates neighbours and comparing with the
    // last entry kept is enough to drop them. matchCount still includes them.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.key > b.key; });
    std::vector<std::string> list;
    list.reserve(matches.size());
    for (const Match& match : matches) {
        std::string line = match.key.substr(match.lineStart);
        if (!list.empty() && list.back() == line) continue;
        list.push_back(std::move(line));
    }

    m_result.fileTotal = fileTotal;
    m_result.idMatchCount = matchCount;
    m_result.idFileList = std::move(list);
    // The first four entries that are not videos fill the slots; the remaining slots, including
    // the fifth, are emptied so that nothing from the previous query stays. The selected capture
    // is the newest entry, which may be a video.
    if (fourStillRefresh) {
        std::size_t filled = 0;
        for (const std::string& entry : m_result.idFileList) {
            if (filled == 4) break;
            if (!IsVideoName(entry)) m_result.fourStillList[filled++] = entry;
        }
        for (; filled < m_result.fourStillList.size(); ++filled) m_result.fourStillList[filled].clear();
        m_result.selectedCapture = m_result.idFileList.empty() ? std::string() : m_result.idFileList.front();
    }
    m_result.listTop = 0;
}

bool FileIndex::DropFromLists(const std::string& fullPath, int currentId) {
    std::lock_guard lock(m_mutex);
    // A legacy entry has 29 characters and lies inside the 31-character key, so entries are
    // searched for in the key instead of compared for equality.
    const std::string key = RelativePathOf(fullPath);
    std::vector<std::string>& list = m_result.idFileList;
    // The results end at the first empty entry (which would "occur" in any path).
    std::size_t k = 0;
    while (k < list.size() && !list[k].empty() && key.find(list[k]) == std::string::npos) ++k;
    const bool listed = k < list.size() && !list[k].empty();
    if (listed) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        if (m_result.listTop == static_cast<int>(k)) m_result.listTop = std::max(0, static_cast<int>(k) - 1);
    }
    // The same capture may stand in several slots, so the loop goes through all of them. Slots are
    // emptied in place, not closed up like the list.
    for (std::string& still : m_result.fourStillList)
        if (!still.empty() && fullPath.find(still) != std::string::npos) still.clear();

    char id8[16];
    std::snprintf(id8, sizeof id8, "%08d", currentId);
    const std::size_t slash = fullPath.find_last_of('/');
    const std::string_view name =
        std::string_view(fullPath).substr(slash == std::string::npos ? 0 : slash + 1);
    const bool idFits = std::strlen(id8) == 8;  // an ID of nine digits never names a capture
    if (idFits && name.size() >= 8 && name.substr(0, 8) == std::string_view(id8, 8) &&
        m_result.idMatchCount > 0)
        --m_result.idMatchCount;
    if (m_result.fileTotal > 0) --m_result.fileTotal;
    return listed;
}

// The renamed entry keeps its place, so the order can differ from that of a fresh query. The data
// file and selectedCapture are left alone.
void FileIndex::RenameInLists(const std::string& oldFullPath, const std::string& newFullPath) {
    std::lock_guard lock(m_mutex);
    const std::string oldKey = RelativePathOf(oldFullPath);
    const std::string newRel = RelativePathOf(newFullPath);
    const auto names = [&oldKey](const std::string& entry) {
        // An empty entry would be found in any path, and without the first test every free slot
        // would receive the new name.
        return !entry.empty() && oldKey.find(entry) != std::string::npos;
    };
    for (std::string& still : m_result.fourStillList)
        if (names(still)) still = newRel;
    std::vector<std::string>& list = m_result.idFileList;
    const auto found = std::find_if(list.begin(), list.end(), names);
    if (found != list.end()) *found = newRel;
}

QueryResult FileIndex::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_result;
}

std::string FileIndex::Entry(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_result.idFileList.size()) return {};
    return m_result.idFileList[index];
}

void FileIndex::SetListTop(int top) {
    std::lock_guard lock(m_mutex);
    m_result.listTop = top;
}

void FileIndex::SetSelectedCapture(std::string rel) {
    std::lock_guard lock(m_mutex);
    m_result.selectedCapture = std::move(rel);
}

void FileIndex::SetFourStill(int i, std::string rel) {
    // The array's size is fixed, so this check needs no lock.
    if (i < 0 || i >= static_cast<int>(m_result.fourStillList.size())) return;
    std::lock_guard lock(m_mutex);
    m_result.fourStillList[i] = std::move(rel);
}

void FileIndex::SetIdFileList(std::vector<std::string> entries) {
    if (entries.size() > static_cast<std::size_t>(kIdFileListSize)) entries.resize(kIdFileListSize);
    std::lock_guard lock(m_mutex);
    m_result.idFileList = std::move(entries);
}

std::vector<std::string> FileIndex::TemporaryRecordingLines() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    ForEachDataLineLocked([&](std::string_view line, bool overlong) {
        // Only names the program gives its recordings: the clean-up moves what they name to the trash.
        if (overlong) return true;
        const std::optional<CaptureName> name = ParseCaptureName(line);
        if (name && name->temporary) lines.emplace_back(line);
        return true;
    });
    return lines;
}

}  // namespace storage
