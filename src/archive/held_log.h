#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "archive/outbox_item.h"

namespace archive {

// What the archive holds of a capture: the object it confirmed.
struct HeldObject {
    std::string sop_class_uid;
    std::string sop_instance_uid;
    std::string examination_start;  // see OutboxItem

    bool operator==(const HeldObject&) const = default;
};

// The captures the archive has confirmed, kept in a file of the data folder so that the thumbnails can show
// it and a change of ID can name what the archive keeps under the old ID. One checked line per confirmation
// (archive/journal_line.h), appended and synced; a capture sent again keeps its newest object. A torn or
// damaged line is passed over when the file is read. Every method may be called from any thread.
class HeldLog {
public:
    // The log in the file at path (none yet: empty). Nothing, and why, when it cannot be read or opened.
    static std::unique_ptr<HeldLog> Open(const std::string& path, std::string& error);
    ~HeldLog();
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;

    // Records that the archive holds the item's object. False, and why (naming the file), when the file did
    // not take it (it counts in memory all the same).
    bool Record(const OutboxItem& item, std::string& error);
    // The object the archive holds of a capture (relative to the save folder), if any.
    std::optional<HeldObject> Find(const std::string& capture) const;

private:
    HeldLog(std::string path, int fd, std::map<std::string, HeldObject> held);

    mutable std::mutex m_mutex;
    const std::string m_path;
    int m_fd;
    std::map<std::string, HeldObject> m_held;
};

}  // namespace archive
