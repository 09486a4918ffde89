#pragma once

#include <string>

namespace storage {

// Moves a finished file from its temporary name to its real name, but never over anything standing at the
// real name: a file, a folder or a link (even one pointing nowhere) keeps the name, and the move fails
// with EEXIST. Returns 0 or the errno of the failure; the source is left in place on failure.
//
// Three ways, each tried only where the file system lacks the one before:
// 1. rename with RENAME_NOREPLACE: atomic, the usual case on the save and backup drives;
// 2. a hard link to the real name, then the temporary name removed: as safe, for file systems (network
//    shares, some FUSE drives) without the no-replace rename;
// 3. a look at the real name, then a plain rename: on FAT/exFAT USB drives, which know neither. Only there
//    is a gap in which a file appearing at the real name could be replaced.
int RenameNoReplace(const std::string& from, const std::string& to);

// The two system calls the steps above lean on, each returning 0 or -1 with errno set as the kernel does.
// Tests hand in calls that fail as a file system without them would, to walk the later steps.
struct RenameCalls {
    int (*renameNoReplace)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
};
int RenameNoReplace(const std::string& from, const std::string& to, const RenameCalls& calls);

}  // namespace storage
