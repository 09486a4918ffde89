#pragma once

#include <string>
#include <string_view>

namespace storage {

// Where a file is written before it is complete: beside `target`, in the same folder (so the final rename
// stays on one file system), under a name that no scan of the library lists and that the capture-name
// grammar does not read. Every '.' of the target's name becomes '_', then ".partial" and `extension`
// follow: "2024/0000123420240615103110.wmv" is written as "2024/0000123420240615103110_wmv.partial.asf".
// The extension lets the video writer choose its container from the name (".asf" holds a "WMV2" clip,
// ".mp4" an MPEG-4 one) without spelling an extension the library lists; pass "" for a plain copy.
// A crash in the middle therefore leaves at most a stray ".partial" file that is never listed as a capture.
std::string PartialPathFor(const std::string& target, std::string_view extension);

}  // namespace storage
