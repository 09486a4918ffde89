/*
 * Takes one snapshot of a recording's file and of the file system holding it, then judges that
 * snapshot by two separate rules: a writable mount with enough room while recording goes on, a
 * non-empty file once it is closed.
 */
#include "capture/recording_room.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace capture {

RecordingFileState InspectRecordingFile(const std::string& path) {
    RecordingFileState state;
    struct stat st {};
    state.fileExists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (state.fileExists) state.fileBytes = static_cast<std::uint64_t>(st.st_size);
    struct statvfs vfs {};
    const std::size_t slash = path.find_last_of('/');
    // The slash stays in, so "/a" asks about "/" and not an empty path; a bare name asks about the
    // current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::statvfs(folder.c_str(), &vfs) == 0 && vfs.f_blocks > 0) {
        state.fileSystemKnown = true;
        state.readOnly = (vfs.f_flag & ST_RDONLY) != 0;
        state.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    }
    return state;
}

bool RecordingFileHealthy(const RecordingFileState& state) {
    if (!state.fileExists) return false;      // removed, or its disk is gone
    if (!state.fileSystemKnown) return true;  // nothing more to go by
    return !state.readOnly && state.freeBytes >= kRecordingWriteRoom;
}

bool RecordingFileComplete(const RecordingFileState& state) {
    return state.fileExists && state.fileBytes > 0;
}

}  // namespace capture
