#pragma once

#include <string>
#include <string_view>

// A clinic must be able to trace which capture moved between patient records, and when: every delete,
// change of ID and reference copy leaves one line in "Vistrel_audit.log" in the data folder. The file is
// only ever appended to, line by line, and never read by the program.
namespace storage {

class AuditLog {
public:
    explicit AuditLog(std::string dataFolder);

    std::string Path() const;

    // One line: local time "YYYY-MM-DD hh:mm:ss", the action ("delete", "change-id", "reference"), the old
    // and the new relative path ("-" when there is none), the old and the new ID in eight digits, separated
    // by tabs. Paths go in byte for byte, except that a control character (which would break the line)
    // is written as \xNN. Synced before returning; false when any step of the write failed.
    bool Append(std::string_view action, std::string_view oldRelative, std::string_view newRelative,
                int oldId, int newId);

private:
    std::string m_path;
};

}  // namespace storage
