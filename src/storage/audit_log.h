#pragma once

#include <optional>
#include <string>
#include <string_view>

// A clinic must be able to trace which capture moved between patient records, and when: every delete,
// change of ID and reference copy, and every capture the program removes or replaces on the way, leaves one
// line in "Vistrel_audit.log" in the data folder. The file is only ever appended to, line by line, and never
// read by the program.
namespace storage {

// The actions a line can name. Old is the capture acted on, new the capture the action made ("-" for none).
namespace audit {
// Old went to the trash.
inline constexpr std::string_view kDelete = "delete";
// The trash refused old: it stays on disk, only its line left the data file.
inline constexpr std::string_view kDeleteFailed = "delete-failed";
// Old was no longer on disk: only its line left the data file.
inline constexpr std::string_view kDeleteMissing = "delete-missing";
// New is old's picture with the new ID.
inline constexpr std::string_view kChangeId = "change-id";
// Old went to the trash so that a new capture could take its name ("overwrite OK?").
inline constexpr std::string_view kReplace = "replace";
// Old, a recording whose change of ID is complete, went to the trash.
inline constexpr std::string_view kSupersede = "supersede";
// The trash refused such a recording: it stays on disk and listed.
inline constexpr std::string_view kSupersedeFailed = "supersede-failed";
// New is a copy of old filed under a reference category.
inline constexpr std::string_view kReference = "reference";
// Old was deleted or filed under another ID after the clinic's archive had confirmed it: the archive still
// keeps its object, which the program cannot change. The note names the object's study and instance UIDs.
inline constexpr std::string_view kArchiveKeeps = "archive-keeps";
// Old was gone before the archive had it: it left the queue of captures to send, unsent.
inline constexpr std::string_view kArchiveNotSent = "archive-not-sent";
}  // namespace audit

// One capture as a line names it.
struct AuditedCapture {
    std::string relativePath;  // year folder, '/', file name
    std::optional<int> id;     // none when the name does not carry one the capture grammar reads
};

// The capture at a full path: its year folder and file name, whichever form the name has (an eight-digit
// ID, or the six-digit ID of older captures), and the ID that name carries.
AuditedCapture AuditedCaptureOf(std::string_view fullPath);

class AuditLog {
public:
    explicit AuditLog(std::string dataFolder);

    std::string Path() const;

    // One line: local time "YYYY-MM-DD hh:mm:ss", the action, the old and the new relative path ("-" when
    // there is none), the old and the new ID in eight digits ("-" when there is none, so that a missing ID is
    // never read as patient 0), separated by tabs. Paths go in byte for byte, except that a control character
    // (which would break the line) is written as \xNN. Synced before returning; false when any step of the
    // write failed.
    // A note, when given, follows as a seventh field, written like the paths.
    bool Append(std::string_view action, std::string_view oldRelative, std::string_view newRelative,
                std::optional<int> oldId, std::optional<int> newId, std::string_view note = {});

private:
    std::string m_path;
};

}  // namespace storage
