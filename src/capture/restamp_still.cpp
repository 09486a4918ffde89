#include "capture/restamp_still.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <vector>

#include "capture/capture_stamp.h"
#include "media/jpeg_codec.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"
#include "storage/partial_name.h"

namespace capture {

namespace {

// Writes the encoded still beside the target and renames it over the target once it is on disk and the
// caller has made room for it.
RestampStillOutcome WriteReplacing(const std::vector<unsigned char>& bytes, const std::string& target,
                                   const MakeRoom& makeRoom) {
    // No ".jpg" in the partial name: what a crash leaves behind must not be listed by the folder scan.
    const std::string partial = storage::PartialPathFor(target, "");
    // The partial file is made new, so a link planted at its name can never send the still elsewhere.
    const int fd = storage::CreateFreshFile(partial);
    if (fd < 0) return RestampStillOutcome::kWriteFailed;
    bool written = storage::WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (written && ::fsync(fd) != 0) written = false;
    if (written && makeRoom && !makeRoom()) {
        ::close(fd);
        ::unlink(partial.c_str());
        return RestampStillOutcome::kRoomRefused;
    }
    return storage::CommitPartial(fd, written, partial, target) ? RestampStillOutcome::kWritten
                                                                : RestampStillOutcome::kWriteFailed;
}

}  // namespace

RestampStillOutcome RestampStill(const std::string& oldPath, const std::string& newPath, int id,
                                 const MakeRoom& makeRoom) {
    cv::Mat frame = media::ReadJpeg(oldPath);
    if (frame.empty()) return RestampStillOutcome::kUnreadable;
    CaptureIdStamp(frame, id);
    // Encoded in memory, so that every byte written to disk goes through a checked write and a sync.
    const std::vector<unsigned char> bytes = media::EncodeJpeg(frame);
    if (bytes.empty()) return RestampStillOutcome::kWriteFailed;
    return WriteReplacing(bytes, newPath, makeRoom);
}

}  // namespace capture
