#include "storage/file_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "storage/capture_names.h"
#include "storage/file_io.h"

namespace storage {
namespace {

constexpr std::size_t kRebuildFlushSize = 1 << 20;

// The folder scan lists stills and recordings in either case, as older capture software wrote them.
bool IsIndexedName(const char* name, std::size_t length) {
    const char* end = name + length;
    for (const char* p = name; (p = static_cast<const char*>(std::memchr(p, '.', end - p))) != nullptr; ++p) {
        if (end - p < 4) return false;
        const char a = p[1], b = p[2], c = p[3];
        if ((a == 'j' && b == 'p' && c == 'g') || (a == 'w' && b == 'm' && c == 'v') ||
            (a == 'J' && b == 'P' && c == 'G') || (a == 'W' && b == 'M' && c == 'V') ||
            (a == 'a' && b == 'v' && c == 'i') || (a == 'A' && b == 'V' && c == 'I'))
            return true;
    }
    return false;
}

class IndexWriter {
public:
    explicit IndexWriter(int fd) : m_fd(fd) { m_buffer.reserve(kRebuildFlushSize + 4096); }

    // Scans one folder (its path ends in '/'); each listed file becomes "<last 5 chars of folder><name>".
    void Scan(std::string& folder) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return;
        const std::size_t folderLength = folder.size();
        const std::size_t prefixLength = std::min<std::size_t>(5, folderLength);
        const std::string prefix = folder.substr(folderLength - prefixLength);
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN || type == DT_LNK) {
                // Some file systems do not report the type; a link is followed for files only, so a link
                // pointing up the tree cannot make the scan run forever.
                struct stat status {};
                if (::fstatat(::dirfd(dir), name, &status, 0) != 0) continue;
                if (S_ISDIR(status.st_mode))
                    type = entry->d_type == DT_LNK ? DT_UNKNOWN : DT_DIR;
                else if (S_ISREG(status.st_mode))
                    type = DT_REG;
                else
                    continue;
            }
            const std::size_t length = std::strlen(name);
            if (type == DT_DIR) {
                folder.append(name, length);
                folder += '/';
                Scan(folder);
                folder.resize(folderLength);
            } else if (type == DT_REG && IsIndexedName(name, length)) {
                // A name with a line break would split into two bogus lines of the data file.
                if (std::memchr(name, '\n', length) != nullptr || std::memchr(name, '\r', length) != nullptr)
                    continue;
                m_buffer += prefix;
                m_buffer.append(name, length);
                m_buffer += '\n';
                ++m_count;
                if (m_buffer.size() >= kRebuildFlushSize) Flush();
            }
        }
        ::closedir(dir);
    }

    bool Flush() {
        if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) m_ok = false;
        m_buffer.clear();
        return m_ok;
    }

    int count() const { return m_count; }

private:
    int m_fd;
    std::string m_buffer;
    int m_count = 0;
    bool m_ok = true;
};

// Calls onLine for every line of the file (line end removed, LF or CR LF), reading in large blocks.
// onLine returns false to stop reading. A line longer than the block is passed on as its first block,
// flagged as overlong, and the rest of it skipped.
template <typename OnLine>
bool ForEachLine(const std::string& path, OnLine onLine) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr std::size_t kBlock = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBlock]);
    std::size_t have = 0;
    bool skipping = false;  // inside the tail of an overlong line already reported
    bool more = true;
    bool eof = false;
    while (more && !eof) {
        const ssize_t n = ::read(fd, buffer.get() + have, kBlock - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            eof = true;
        else
            have += static_cast<std::size_t>(n);
        const char* p = buffer.get();
        const char* end = p + have;
        while (more) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (nl == nullptr) break;
            if (skipping) {
                skipping = false;
            } else {
                std::size_t length = nl - p;
                if (length > 0 && p[length - 1] == '\r') --length;
                more = onLine(std::string_view(p, length), false);
            }
            p = nl + 1;
        }
        have = end - p;
        if (!more) break;
        if (eof) {
            if (have > 0 && !skipping) {
                std::size_t length = have;
                if (p[length - 1] == '\r') --length;
                onLine(std::string_view(p, length), false);
            }
            break;
        }
        if (have == kBlock) {
            if (!skipping) more = onLine(std::string_view(p, have), true);
            skipping = true;
            have = 0;
        } else if (have > 0 && p != buffer.get()) {
            std::memmove(buffer.get(), p, have);
        }
    }
    ::close(fd);
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A line the shutdown clean-up may act on: nothing that climbs out of the save folder.
bool StaysBelowFolder(std::string_view line) {
    if (line.empty() || line.front() == '/') return false;
    if (line == ".." || line.starts_with("../") || line.ends_with("/..")) return false;
    return line.find("/../") == std::string_view::npos;
}

}  // namespace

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

int FileIndex::RebuildIndex() {
    std::lock_guard lock(m_mutex);
    const int fd = ::open(m_dataFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_result.fileTotal = 0;
        return 0;
    }
    IndexWriter writer(fd);
    std::string folder = m_saveFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (!folder.empty()) writer.Scan(folder);
    writer.Flush();
    ::close(fd);
    m_result.fileTotal = writer.count();
    return writer.count();
}

bool FileIndex::AppendCapture(const std::string& fullPath, int currentId) {
    std::lock_guard lock(m_mutex);
    if (fullPath == m_lastAppended) return false;
    const int fd = ::open(m_dataFilePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = RelativePathOf(fullPath) + '\n';
    bool ok = WriteAll(fd, line.data(), line.size());
    if (::close(fd) != 0) ok = false;
    if (!ok) return false;
    QueryIdLocked(currentId, true);
    m_lastAppended = fullPath;
    return true;
}

void FileIndex::RemoveCaptureLine(const std::string& fullPath) {
    std::lock_guard lock(m_mutex);
    std::string content;
    if (!ReadWholeFile(m_dataFilePath, content)) return;
    // The scratch copy stays beside the data file: if the rewrite below fails, nothing is lost.
    if (!WriteWholeFile(FolderOf(m_dataFilePath) + "temp.txt", content)) return;

    // The capture's line is its folder's last five characters and its name: 31 characters for a current
    // name, 29 for a legacy one. Whole lines are compared, so "x.jpg.bak" survives the removal of "x.jpg".
    const std::size_t slash = fullPath.find_last_of('/');
    const std::size_t nameLength = slash == std::string::npos ? fullPath.size() : fullPath.size() - slash - 1;
    const std::size_t keyLength = std::min(fullPath.size(), nameLength + 5);
    const std::string_view key = std::string_view(fullPath).substr(fullPath.size() - keyLength);

    std::string kept;
    kept.reserve(content.size());
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == key) continue;
        kept += line;
        kept += '\n';
    }
    WriteFileAtomically(m_dataFilePath, kept);
}

void FileIndex::QueryId(int id, bool fourStillRefresh) {
    std::lock_guard lock(m_mutex);
    QueryIdLocked(id, fourStillRefresh);
}

void FileIndex::QueryIdLocked(int id, bool fourStillRefresh) {
    // Only IDs that fit the name's field can match: eight digits for current names, six for legacy ones.
    char id8[16];
    char id6[16];
    std::snprintf(id8, sizeof id8, "%08d", id);
    std::snprintf(id6, sizeof id6, "%06d", id);
    const bool currentPossible = id >= 0 && id <= 99999999;
    const bool legacyPossible = id >= 0 && id <= 999999;

    struct Match {
        std::string key;  // padded name, ':', line: sorting it puts the newest capture first
        std::size_t lineStart;
    };
    std::vector<Match> matches;
    int fileTotal = 0;
    int matchCount = 0;
    ForEachLine(m_dataFilePath, [&](std::string_view line, bool overlong) {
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
            key.append("00").append(name, length - 5).append(1, ':').append(line);
            matches.push_back({std::move(key), 2 + length - 5 + 1});
        }
        ++matchCount;
        return matches.size() < static_cast<std::size_t>(kIdFileListSize);
    });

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
    ForEachLine(m_dataFilePath, [&](std::string_view line, bool overlong) {
        if (!overlong && line.size() >= 17 && line.size() <= kMaxDataLineLength && IsTemporaryName(line) &&
            StaysBelowFolder(line))
            lines.emplace_back(line);
        return true;
    });
    return lines;
}

}  // namespace storage
