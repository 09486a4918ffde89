#pragma once

#include <sys/types.h>

#include <string>

namespace storage {

// Opens a new, empty file at `path` for writing: the temporary name a file is written under before it is
// renamed over its target. The name is the program's own, so whatever already stands there (a partial file
// left by a run that was cut short, or a link someone planted at it) is removed first, the link itself and
// never the file it points to, and the name is then created exclusively, without following a link. The bytes
// written can thus never land in a file outside the folder, and the rename that completes the write moves
// this new file, never a link. The descriptor, or -1 with errno set (a folder standing at the name: EISDIR).
int CreateFreshFile(const std::string& path, mode_t mode = 0644);

}  // namespace storage
