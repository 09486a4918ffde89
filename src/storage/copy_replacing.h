#pragma once

#include <string>

namespace storage {

// Copies the file `source` to `target`, replacing what is there only with a complete copy: the bytes go
// to a partial file made afresh beside the target (PartialPathFor, CreateFreshFile: never through a link),
// are synced, and the file is renamed over the target. The target is thus either its old self or the whole
// copy, never a part. For copies the user asked to replace (save as) and for the permanent copy of a
// recording made again from the same recording. False, with the partial file removed and the target
// untouched, when anything fails.
bool CopyFileReplacing(const std::string& source, const std::string& target);

}  // namespace storage
