#pragma once

#include <string>

// Small whole-file helpers shared by the configuration and the data file (internal to storage).
namespace storage {

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

enum class ReadStatus {
    kRead,
    kMissing,     // nothing of that name exists
    kUnreadable,  // something is there but cannot be read: no permission, a folder, a link loop, an I/O error
};

// The whole file, telling a missing file from one that exists but cannot be read: the first may be
// created afresh, the second must be left alone.
ReadStatus ReadExistingFile(const std::string& path, std::string& content);

// Writes the content to "<path>.tmp" in the same folder, flushes and syncs it, then renames it over the
// path, so readers and a crash see either the old or the new file. "<path>.tmp" is made afresh
// (CreateFreshFile): a link standing there is removed, never written through. False (old file untouched) on
// failure.
bool WriteFileAtomically(const std::string& path, const std::string& content);

// Writes the content as a new file at path, in place of whatever stood there (CreateFreshFile: a link is
// removed, never written through). False on failure.
bool WriteWholeFile(const std::string& path, const std::string& content);

// Appends the data to the file (created if missing). On failure the file is cut back to its old length, so
// no partial line is left behind. A link at the path is not followed: the append fails, and the caller writes
// the file anew, which puts a file of its own in the link's place. False on failure.
bool AppendToFile(const std::string& path, const std::string& data);

// Writes all bytes to an open descriptor, retrying short writes.
bool WriteAll(int fd, const char* data, std::size_t size);

// Completes a file written to `partial` through the open descriptor `fd` (`written`: every write so far
// succeeded): syncs and closes it, renames it over `target` and syncs the folder so the rename lasts. When
// anything failed the partial file is removed and the target is left as it was; false then.
bool CommitPartial(int fd, bool written, const std::string& partial, const std::string& target);

}  // namespace storage
