#pragma once

#include <cstdint>
#include <string>

namespace capture {

// Whether the recording's file still takes what the encoder writes.
//
// The writer (media::AvClipWriter) collects 256 KB of encoded data before it writes to the file, so a
// failed write shows late: a small, still picture may not reach the file for a minute, and on a full disk
// the file stays where it was (0 bytes when the disk was full from the start) while frames go on being
// encoded. The file's growth says too little too late as well. What does tell at once is the file
// system: when less room is left than one such write, the next write fails, and every write after it is
// lost.
struct RecordingFileState {
    bool fileExists = false;  // a regular file under the recording's path
    std::uint64_t fileBytes = 0;
    bool fileSystemKnown = false;  // statvfs answered with a real size (some network file systems give 0)
    bool readOnly = false;         // the file system is mounted read-only
    std::uint64_t freeBytes = 0;   // room left for this program
};

// The writer's largest single write to the file (its output buffer); below this much free room the
// recording cannot go on.
inline constexpr std::uint64_t kRecordingWriteRoom = 256 * 1024;

// Looks at the recording's file and the file system holding it.
RecordingFileState InspectRecordingFile(const std::string& path);

// While recording: false when the recording is losing (or about to lose, at its next write) what is
// written to it.
bool RecordingFileHealthy(const RecordingFileState& state);

// After the writer closed the file: false when nothing of it reached the disk.
bool RecordingFileComplete(const RecordingFileState& state);

}  // namespace capture
