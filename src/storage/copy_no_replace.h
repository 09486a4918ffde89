#pragma once

#include <atomic>
#include <string>

namespace storage {

// The temporary name a copy to target is written under: hidden, beside the target, without the capture's
// extension, so neither the folder scan nor a backup listing ever takes it for a capture.
std::string PartialCopyName(const std::string& target);

// Copies source to target without ever replacing anything at target. The bytes go to PartialCopyName(target),
// made afresh (CreateFreshFile: a link standing there is removed, never written through), are synced to
// disk and get the source's modification time; only then is the file renamed to target, so a copy cut short
// (full disk, pulled cable, stop) never appears under the real name. A set stop flag ends the copy between
// chunks. Returns "" when the copy is complete, otherwise the reason (the partial file is
// removed).
std::string CopyFileNoReplace(const std::string& source, const std::string& target,
                              const std::atomic<bool>* stop = nullptr);

// The two halves of CopyFileNoReplace for copying many files: the bytes and time to the partial file
// (not synced), and, once the caller has synced the file system (syncfs), the rename to target that never
// replaces anything. Each returns "" or the reason, and removes the partial file on failure.
std::string CopyToPartial(const std::string& source, const std::string& target,
                          const std::atomic<bool>* stop = nullptr);
std::string CommitPartial(const std::string& target);
// Drops a partial copy that will not be committed.
void DiscardPartial(const std::string& target);
// Syncs the file system holding the folder. "" or the reason.
std::string SyncFileSystemOf(const std::string& folder);

}  // namespace storage
