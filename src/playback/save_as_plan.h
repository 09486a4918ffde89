#pragma once

#include <string>

namespace playback {

// What "save as" does with a capture, decided from its path alone.
struct SaveAsPlan {
    bool exportMp4 = false;     // a recording: converted to MP4; anything else is copied unchanged
    std::string defaultName;    // the name the save dialog proposes
    std::string defaultSuffix;  // added by the save dialog when the user types a name without one
    std::string filter;         // the dialog's one file filter
};

// A recording (".wmv", ".WMV", ".avi", ".AVI" in its name) proposes its name with the last extension
// replaced by ".mp4"; any other capture its own name, under its own extension (an ".mp4" capture stays
// ".mp4"). The name is the part after the last '/', at most 49 characters.
SaveAsPlan SaveAsPlanFor(const std::string& sourcePath);

}  // namespace playback
