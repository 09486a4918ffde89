#pragma once

#include <string>

namespace playback {

// What "save as" does with a capture, decided from its path alone.
struct SaveAsPlan {
    bool exportMp4 = false;     // a recording: converted to MP4; anything else is copied unchanged
    std::string defaultName;    // the name the save dialog proposes
    std::string defaultSuffix;  // added by the save dialog when the user types a name without one
    std::string filter;         // the dialog's file filter (a recording: MPEG-4, the first, and H.264)
};

// The filters a recording's save dialog offers: the MP4 of today ("mp4v" MPEG-4, chosen unless the user
// picks another) and an H.264 MP4.
inline constexpr char kMpeg4MovieFilter[] = "movie (*.mp4)";
inline constexpr char kH264MovieFilter[] = "H.264 movie (*.mp4)";

// A recording (".wmv", ".WMV", ".avi", ".AVI" in its name) proposes its name with the last extension
// replaced by ".mp4", as MPEG-4 or H.264 ("movie (*.mp4);;H.264 movie (*.mp4)"); any other capture its own
// name, under its own extension (an ".mp4" capture stays ".mp4"). The name is the part after the last '/', at
// most 49 characters.
SaveAsPlan SaveAsPlanFor(const std::string& sourcePath);

}  // namespace playback
