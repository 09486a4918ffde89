#include "capture/still_writer.h"

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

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
    try {
        if (!cv::imwrite(path, frame)) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    return std::filesystem::is_regular_file(path, ec);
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
