#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "archive/outbox_item.h"

namespace archive {

// What a new item of the outbox is made from.
struct NewItem {
    std::string capture;      // relative to the save folder
    std::string object_file;  // the DICOM object to send
    std::string sop_class_uid;
    std::string sop_instance_uid;
    std::string examination_start;  // see OutboxItem
};

// The captures still to be sent to the archive, kept in a file of the data folder so that none is lost to a
// crash, a kill or a power cut.
//
// The file is a journal (archive/journal_line.h): each change appends one checked line, synced to disk
// before the change counts. Reading it back applies the lines in order; a line whose checksum does not match
// (the torn last line of a write that a crash cut short, or a damaged one) is passed over. Opening rewrites
// the file with one line per live item, under "<path>.tmp" synced and renamed over it, so the journal never
// grows beyond one run's changes and the torn line is gone.
//
// Items are kept in the order they were added; an item leaves only through Remove, which the sender calls
// once the archive has confirmed it. An item added is on the disk when Add returns. What follows of it (its
// state, its removal) is written at once, so that it survives the program's end however it ends, and reaches
// the disk with the next addition, at Sync or when the outbox closes: a power cut may lose it, and the item
// is then sent again under its own UIDs, which the archive keeps as the one instance. Every method may be
// called from any thread.
class Outbox {
public:
    // The outbox in the file at path, made empty when there is none. Nothing (and why, with the path) when
    // the file cannot be read or rewritten.
    static std::unique_ptr<Outbox> Open(const std::string& path, std::string& error);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Queues a capture to be sent from `now` on. The item as queued, or nothing (and why) when it could not
    // be written.
    std::optional<OutboxItem> Add(const NewItem& item, WallClock::time_point now, std::string& error);
    // Records the item's new state (an item of that id must be queued). False (and why) when it could not be
    // written; the outbox keeps the old state then.
    bool Update(const OutboxItem& item, std::string& error);
    // Takes a confirmed item out. False (and why) when that could not be written.
    bool Remove(std::uint64_t id, std::string& error);
    // Puts what was written of the items' states and removals on the disk. False (and why) when it failed.
    bool Sync(std::string& error);

    std::vector<OutboxItem> Items() const;
    std::optional<OutboxItem> Find(std::uint64_t id) const;
    // Lines of the file passed over at opening because they were torn or damaged.
    int skipped_lines() const { return m_skippedLines; }
    const std::string& path() const { return m_path; }

private:
    Outbox(std::string path, int fd, std::vector<OutboxItem> items, int skippedLines);
    enum class Durability { kOnDisk, kWritten };
    bool AppendLocked(const std::string& line, Durability durability, std::string& error);

    const std::string m_path;
    const int m_skippedLines;
    mutable std::mutex m_mutex;
    int m_fd;
    std::vector<OutboxItem> m_items;  // rising ids
    std::uint64_t m_nextId;
};

}  // namespace archive
