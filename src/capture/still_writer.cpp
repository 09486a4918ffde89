#include "capture/still_writer.h"

#include <filesystem>
#include <vector>

#include "media/jpeg_codec.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"
#include "storage/partial_name.h"

namespace capture {

std::string StillNotSavedText(const std::string& path) {
    return "Failed to save the still image.\n\n" + path;
}

StillWriter::StillWriter(Filed filed) : m_filed(std::move(filed)) {}

StillWriter::~StillWriter() {
    finish();
}

void StillWriter::save(std::string path, int id, cv::Mat frame) {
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
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        std::filesystem::create_directories(folder, ec);
    // Encoded in memory, then written under the still's partial name (no ".jpg" in it: the folder scan never
    // lists what a crash leaves) made afresh, so a link standing at either name is never written through, and
    // renamed over the still once it is on disk.
    const std::vector<unsigned char> bytes = media::EncodeJpeg(frame);
    if (bytes.empty()) return false;
    const std::string partial = storage::PartialPathFor(path, "");
    const int fd = storage::CreateFreshFile(partial);
    if (fd < 0) return false;
    return storage::CommitPartial(
        fd, storage::WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size()), partial, path);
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
