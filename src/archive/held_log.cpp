/*
 * Keeps a map from capture to confirmed object in memory, backed by an append-only file. Opening
 * replays the file from top to bottom into the map and leaves the descriptor open for appending;
 * each record then updates the map and adds one synced line. Lookups read only the map, under the
 * mutex that also serializes the writes.
 */
#include "archive/held_log.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "archive/journal_line.h"
#include "storage/file_io.h"

namespace archive {
namespace {

// Expects the line without its newline. The body must have exactly five fields: the word "held",
// then capture, SOP class UID, SOP instance UID and examination start, in the order
// HeldLog::Record writes them.
std::optional<std::pair<std::string, HeldObject>> ParseHeldLine(const std::string& line) {
    const std::optional<std::string> body = CheckedBody(line);
    if (!body) return std::nullopt;
    const std::vector<std::string> fields = Fields(*body);
    if (fields.size() != 5 || fields[0] != "held") return std::nullopt;
    std::string texts[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto text = Unescaped(fields[i + 1]);
        if (!text) return std::nullopt;
        texts[i] = std::move(*text);
    }
    return std::make_pair(texts[0], HeldObject{texts[1], texts[2], texts[3]});
}

}  // namespace

std::unique_ptr<HeldLog> HeldLog::Open(const std::string& path, std::string& error) {
    std::string content;
    if (storage::ReadExistingFile(path, content) == storage::ReadStatus::kUnreadable) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::map<std::string, HeldObject> held;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos) break;  // the torn last line of a write a crash cut short
        // Lines are replayed oldest first and assignment overwrites, so the last valid line for a
        // capture wins. A line that doesn't parse is skipped without ending the loop.
        if (auto entry = ParseHeldLine(content.substr(start, end - start)))
            held[entry->first] = entry->second;
        start = end + 1;
    }
    // A torn last line would swallow the first line appended after it: end it first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // With the break ended, the next record starts on a line of its own and the torn piece is
    // judged separately by its checksum at the next opening.
    if (!content.empty() && content.back() != '\n' && !storage::WriteAll(fd, "\n", 1)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. The log now owns fd and
    // closes it in its destructor.
    return std::unique_ptr<HeldLog>(new HeldLog(path, fd, std::move(held)));
}

HeldLog::HeldLog(std::string path, int fd, std::map<std::string, HeldObject> held)
    : m_path(std::move(path)), m_fd(fd), m_held(std::move(held)) {}

HeldLog::~HeldLog() {
    ::close(m_fd);
}

bool HeldLog::Record(const OutboxItem& item, std::string& error) {
    std::string body = "held";
    for (const std::string* text :
         {&item.capture, &item.sop_class_uid, &item.sop_instance_uid, &item.examination_start}) {
        body += '\t';
        AppendEscaped(body, *text);
    }
    const std::string line = CheckedLine(body);
    // Held over both the map update and the write, so that the newest entry in memory is also the
    // last line in the file when two threads record the same capture. A lookup may therefore wait
    // for the disk sync.
    const std::lock_guard lock(m_mutex);
    m_held[item.capture] = {item.sop_class_uid, item.sop_instance_uid, item.examination_start};
    // The sync is tried only after a complete write, so errno below belongs to whichever step
    // failed.
    if (storage::WriteAll(m_fd, line.data(), line.size()) && ::fdatasync(m_fd) == 0) return true;
    error = "cannot write " + m_path +
            ", the list of captures the archive holds: " + std::string(std::strerror(errno));
    return false;
}

// Returns a copy, since a reference into the map could change under the caller once the lock is
// released.
std::optional<HeldObject> HeldLog::Find(const std::string& capture) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_held.find(capture);
    if (found == m_held.end()) return std::nullopt;
    return found->second;
}

}  // namespace archive
