#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <opencv2/core.hpp>

#include "media/yuv_frame.h"

namespace capture {

// What the examiner is told when a still, live or from a recording, could not be written.
std::string StillNotSavedText(const std::string& path);

// Writes stills as JPEG off the capture thread, so encoding and filing a still never delays the next
// live frame. Every still handed over is written before finish() returns, also when the examination
// ends right after the pedal was pressed. After each attempt `filed` is called on the writer's thread
// with the path, the patient ID it was taken for and whether the file is on disk.
class StillWriter {
public:
    using Filed = std::function<void(const std::string& path, int id, bool written)>;

    explicit StillWriter(Filed filed);
    ~StillWriter();
    StillWriter(const StillWriter&) = delete;
    StillWriter& operator=(const StillWriter&) = delete;

    // Queues the still; the frame must not be changed afterwards.
    void save(std::string path, int id, media::YuvFrame frame);

    // Writes everything queued and ends the thread. Later saves start it again.
    void finish();

    // Writes one JPEG (library default quality) through a partial file beside it, renamed over `path` when
    // complete. A missing year folder (the program ran past New Year) is created first. False when the file
    // could not be written.
    static bool WriteStill(const std::string& path, const cv::Mat& frame);
    // The same for a live frame: its planes, widened from video range to the full range JPEG keeps, go to
    // the encoder as they are (no BGR), at the same quality and chroma layout.
    static bool WriteStill(const std::string& path, const media::YuvFrame& frame);

private:
    struct Job {
        std::string path;
        int id = 0;
        media::YuvFrame frame;
    };
    void run();

    Filed m_filed;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_finishing = false;
    std::thread m_thread;
};

}  // namespace capture
