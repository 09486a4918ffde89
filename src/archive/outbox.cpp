/*
 * Holds the items in a vector and mirrors every change to an append-only journal. Open replays the
 * journal into the vector, rewrites the file from it and then keeps a descriptor for appending.
 * From there a change is written to the journal first and reaches the vector only if that worked,
 * both under m_mutex, so a failed write leaves the items in memory as they were. Lookups read the
 * vector alone.
 */
#include "archive/outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/journal_line.h"
#include "storage/file_io.h"

namespace archive {
namespace {

std::string SystemError(const std::string& what, const std::string& path, int number) {
    return what + " " + path + ": " + std::strerror(number);
}

// Times are kept to the millisecond, as the file keeps them, so an item reads back as it was written.
WallClock::time_point ToMilliseconds(WallClock::time_point t) {
    // The cast cuts off the rest of the millisecond, so 12.3459 s becomes 12.345 s and an item
    // falls due a fraction early rather than late.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(t);
}

}  // namespace

std::unique_ptr<Outbox> Outbox::Open(const std::string& path, std::string& error) {
    std::string content;
    const storage::ReadStatus read = storage::ReadExistingFile(path, content);
    if (read == storage::ReadStatus::kUnreadable) {
        error = SystemError("cannot read the outbox", path, errno);
        return nullptr;
    }
    std::vector<OutboxItem> items;
    int skipped = 0;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        // A last line with no newline was cut short by a crash: its record never counted.
        if (end == std::string::npos) {
            ++skipped;
            break;
        }
        const auto record = ParseJournalLine(content.substr(start, end - start));
        // Moved on before the record is looked at, since both continues below would otherwise read
        // the same line forever.
        start = end + 1;
        if (!record) {
            ++skipped;
            continue;
        }
        if (const auto* drop = std::get_if<DropRecord>(&*record)) {
            // A drop whose item is not in the list, say because its own line was damaged, changes
            // nothing.
            std::erase_if(items, [&](const OutboxItem& item) { return item.id == drop->id; });
            continue;
        }
        const OutboxItem& put = std::get<OutboxItem>(*record);
        const auto at = std::find_if(items.begin(), items.end(),
                                     [&](const OutboxItem& item) { return item.id == put.id; });
        // A line carries the whole item, so the last one for an id wins.
        if (at != items.end()) {
            *at = put;
        } else {
            // Ids can turn up out of order: if the first line of item 1 is damaged, its later
            // update may follow item 2. Inserting by id still keeps the list rising, which the
            // constructor relies on.
            items.insert(
                std::upper_bound(items.begin(), items.end(), put,
                                 [](const OutboxItem& a, const OutboxItem& b) { return a.id < b.id; }),
                put);
        }
    }

    std::string compact;
    for (const OutboxItem& item : items) compact += JournalLine(item);
    if (!storage::WriteFileAtomically(path, compact)) {
        error = SystemError("cannot rewrite the outbox", path, errno);
        return nullptr;
    }
    // Opened only after the rewrite, because that renames a new file over the path and an earlier
    // descriptor would go on writing to the old one. O_APPEND puts each line at the current end,
    // also after AppendLocked has cut the file back.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open the outbox", path, errno);
        return nullptr;
    }
    return std::unique_ptr<Outbox>(new Outbox(path, fd, std::move(items), skipped));
}

Outbox::Outbox(std::string path, int fd, std::vector<OutboxItem> items, int skippedLines)
    : m_path(std::move(path)), m_skippedLines(skippedLines), m_fd(fd), m_items(std::move(items)) {
    // The last item has the highest id: after 3 and 7 comes 8. The parameter has been moved from
    // by now, so this reads m_items.
    m_nextId = m_items.empty() ? 1 : m_items.back().id + 1;
}

// A failed sync cannot be reported from here; a caller who needs to know calls Sync first.
Outbox::~Outbox() {
    ::fdatasync(m_fd);
    ::close(m_fd);
}

bool Outbox::Sync(std::string& error) {
    const std::lock_guard lock(m_mutex);
    if (::fdatasync(m_fd) == 0) return true;
    error = SystemError("cannot write the outbox", m_path, errno);
    return false;
}

// The caller holds m_mutex. The size taken first is where a failed append is cut back to, so no
// other line may be added in between.
bool Outbox::AppendLocked(const std::string& line, Durability durability, std::string& error) {
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        error = SystemError("cannot write the outbox", m_path, errno);
        return false;
    }
    // A line written but not synced counts as failed too and is cut off like a partial one, as the
    // caller will not keep its change.
    if (storage::WriteAll(m_fd, line.data(), line.size()) &&
        (durability == Durability::kWritten || ::fdatasync(m_fd) == 0))
        return true;
    // The message is built before ftruncate, which may change errno.
    error = SystemError("cannot write the outbox", m_path, errno);
    // Leave no partial line behind: the next append would otherwise continue it.
    if (::ftruncate(m_fd, status.st_size) != 0) error += " (and cannot cut off the partial line)";
    return false;
}

std::optional<OutboxItem> Outbox::Add(const NewItem& added, WallClock::time_point now, std::string& error) {
    const std::lock_guard lock(m_mutex);
    OutboxItem item;
    item.id = m_nextId;
    item.capture = added.capture;
    item.object_file = added.object_file;
    item.sop_class_uid = added.sop_class_uid;
    item.sop_instance_uid = added.sop_instance_uid;
    item.examination_start = added.examination_start;
    item.next_try = ToMilliseconds(now);
    // The id is used up only once the line is written; after a failure the next addition gets the
    // same one.
    if (!AppendLocked(JournalLine(item), Durability::kOnDisk, error)) return std::nullopt;
    ++m_nextId;
    m_items.push_back(item);
    return item;
}

bool Outbox::Update(const OutboxItem& changed, std::string& error) {
    const std::lock_guard lock(m_mutex);
    const auto at = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const OutboxItem& item) { return item.id == changed.id; });
    // An unknown id is refused rather than added, so a late update cannot bring back an item
    // removed meanwhile.
    if (at == m_items.end()) {
        error = "no item " + std::to_string(changed.id) + " in the outbox " + m_path;
        return false;
    }
    OutboxItem item = changed;
    item.next_try = ToMilliseconds(item.next_try);
    if (!AppendLocked(JournalLine(item), Durability::kWritten, error)) return false;
    *at = item;
    return true;
}

bool Outbox::Remove(std::uint64_t id, std::string& error) {
    const std::lock_guard lock(m_mutex);
    const auto at =
        std::find_if(m_items.begin(), m_items.end(), [&](const OutboxItem& item) { return item.id == id; });
    // Removing an absent item succeeds without writing a line, so a repeated removal does no harm.
    if (at == m_items.end()) return true;
    if (!AppendLocked(JournalLine(DropRecord{id}), Durability::kWritten, error)) return false;
    m_items.erase(at);
    return true;
}

// Returns a copy, so a caller can change the outbox while looping over the items, as
// Sender::Committed does.
std::vector<OutboxItem> Outbox::Items() const {
    const std::lock_guard lock(m_mutex);
    return m_items;
}

std::optional<OutboxItem> Outbox::Find(std::uint64_t id) const {
    const std::lock_guard lock(m_mutex);
    for (const OutboxItem& item : m_items) {
        if (item.id == id) return item;
    }
    return std::nullopt;
}

}  // namespace archive
