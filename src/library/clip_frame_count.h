#pragma once

#include <string>

namespace library {

// The frames of a clip as its container counts them (or its duration times its rate when it counts none),
// without decoding; -1 when the clip cannot be opened. A change of ID compares the copy's count with the
// original's.
int ClipFrameCount(const std::string& path);

}  // namespace library
