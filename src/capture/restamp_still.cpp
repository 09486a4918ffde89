#include "capture/restamp_still.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "capture/capture_stamp.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"
#include "storage/partial_name.h"

namespace capture {

namespace {

// Writes the encoded still beside the target and renames it over the target once it is on disk.
bool WriteReplacing(const std::vector<uchar>& bytes, const std::string& target) {
    // No ".jpg" in the partial name: what a crash leaves behind must not be listed by the folder scan.
    const std::string partial = storage::PartialPathFor(target, "");
    const int fd = storage::CreateFreshFile(partial);
    if (fd < 0) return false;
    return storage::CommitPartial(fd, storage::WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  partial, target);
}

}  // namespace

RestampStillOutcome RestampStill(const std::string& oldPath, const std::string& newPath, int id) {
    cv::Mat frame;
    try {
        frame = cv::imread(oldPath, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        frame.release();
    }
    if (frame.empty()) return RestampStillOutcome::kUnreadable;
    CaptureIdStamp(frame, id);
    // Encoded in memory with the defaults cv::imwrite uses for ".jpg", so that every byte written to disk
    // goes through a checked write and a sync.
    std::vector<uchar> bytes;
    try {
        if (!cv::imencode(".jpg", frame, bytes)) return RestampStillOutcome::kWriteFailed;
    } catch (const cv::Exception&) {
        return RestampStillOutcome::kWriteFailed;
    }
    return WriteReplacing(bytes, newPath) ? RestampStillOutcome::kWritten : RestampStillOutcome::kWriteFailed;
}

}  // namespace capture
