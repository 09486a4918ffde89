#include "capture/still_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "media/jpeg_codec.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"
#include "storage/partial_name.h"
#include "storage/private_folder.h"

namespace capture {

namespace {

// Video range to JPEG's full range, BT.601 as both use it: luma 16..235 to 0..255, chroma 16..240 around
// 128 to 0..255, rounded; what lies beyond the range is clipped. Half a level is added first: swscale,
// which makes the live frames from the cameras' pictures, truncates where it might round, and leaves
// every sample that much low.
std::array<std::uint8_t, 256> RangeTable(bool luma) {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const double sample = v + 0.5;
        const double wide = luma ? (sample - 16.0) * 255.0 / 219.0 : (sample - 128.0) * 255.0 / 224.0 + 128.0;
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(wide + 0.5, 0.0, 255.0));
    }
    return table;
}

// Writes the encoded bytes through a partial file beside the still, renamed over it once on disk.
bool WriteJpegBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) storage::CreateCaptureFolder(folder.string());
    // Encoded in memory, then written under the still's partial name (no ".jpg" in it: the folder scan never
    // lists what a crash leaves) made afresh, so a link standing at either name is never written through, and
    // renamed over the still once it is on disk.
    if (bytes.empty()) return false;
    const std::string partial = storage::PartialPathFor(path, "");
    const int fd = storage::CreateFreshFile(partial);
    if (fd < 0) return false;
    return storage::CommitPartial(
        fd, storage::WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size()), partial, path);
}

}  // namespace

std::string StillNotSavedText(const std::string& path) {
    return "Failed to save the still image.\n\n" + path;
}

StillWriter::StillWriter(Filed filed) : m_filed(std::move(filed)) {}

StillWriter::~StillWriter() {
    finish();
}

void StillWriter::save(std::string path, int id, media::YuvFrame frame) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(Job{std::move(path), id, std::move(frame)});
    if (!m_thread.joinable()) {
        m_finishing = false;
        m_thread = std::thread(&StillWriter::run, this);
    }
    m_changed.notify_all();
}

void StillWriter::finish() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) return;
        m_finishing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool StillWriter::WriteStill(const std::string& path, const cv::Mat& frame) {
    return WriteJpegBytes(path, media::EncodeJpeg(frame));
}

bool StillWriter::WriteStill(const std::string& path, const media::YuvFrame& frame) {
    if (frame.empty()) return false;
    static const std::array<std::uint8_t, 256> kLuma = RangeTable(true);
    static const std::array<std::uint8_t, 256> kChroma = RangeTable(false);
    // A widened copy: stills are rare, and the frame is shared with the window and the recording.
    media::YuvFrame wide(frame.width(), frame.height());
    if (wide.empty()) return false;
    for (int plane = 0; plane < 3; ++plane) {
        const std::array<std::uint8_t, 256>& table = plane == 0 ? kLuma : kChroma;
        for (int y = 0; y < frame.planeHeight(plane); ++y) {
            const std::uint8_t* from = frame.data(plane) + static_cast<std::ptrdiff_t>(y) * frame.stride(plane);
            std::uint8_t* to = wide.data(plane) + static_cast<std::ptrdiff_t>(y) * wide.stride(plane);
            for (int x = 0; x < frame.planeWidth(plane); ++x) to[x] = table[from[x]];
        }
    }
    media::YuvPlanes420 planes;
    planes.y = wide.data(0);
    planes.u = wide.data(1);
    planes.v = wide.data(2);
    planes.yStride = wide.stride(0);
    planes.uStride = wide.stride(1);
    planes.vStride = wide.stride(2);
    planes.width = wide.width();
    planes.height = wide.height();
    return WriteJpegBytes(path, media::EncodeJpegFromYuv420(planes));
}

void StillWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_jobs.empty() || m_finishing; });
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const bool written = WriteStill(job.path, job.frame);
        if (m_filed) m_filed(job.path, job.id, written);
    }
}

}  // namespace capture
