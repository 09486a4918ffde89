#pragma once

#include <string>

namespace storage {

// Whether a capture file holds what its name promises, judged cheaply from its ends, for files that come
// from elsewhere (a restore from the backup medium). A still (".jpg", ".JPG") begins with a JPEG's
// start-of-image marker and ends with its end-of-image marker (zero bytes a writer padded it with aside):
// a copy cut off in the middle, or another file under a still's name, fails. A recording (".wmv", ".WMV",
// ".avi", ".AVI") only has to begin as its container does (an ASF header object, a RIFF "AVI " file); a
// cut-off recording is not seen. Any other name passes. The file is read without following a link; false
// when it is not a regular file or cannot be read.
bool CaptureContentLooksWhole(const std::string& path);

}  // namespace storage
