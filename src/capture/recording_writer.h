#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace capture {

// The examination's recording, encoded on its own thread so that encoding a full-HD frame never holds
// up the live picture. The loop hands over each due frame with how many times it is to be written; the
// queue is short and bounded, and a full queue makes the loop wait, so no frame the schedule counted
// is ever left out and the file plays exactly as long as the examination took.
class RecordingWriter {
public:
    static constexpr std::size_t kQueueDepth = 4;

    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Opens the file ("WMV2", colour, fps, size) on the caller's thread so failure is known at once.
    bool open(const std::string& path, double fps, cv::Size size);
    bool isOpen() const { return m_thread.joinable(); }

    // Queues the frame to be written `times` times. The frame must not be changed afterwards.
    void write(const cv::Mat& frame, int times);

    // Writes what is queued, finalises the file and ends the thread. Safe to call more than once.
    void close();

    std::int64_t framesWritten() const { return m_framesWritten.load(); }

private:
    struct Entry {
        cv::Mat frame;
        int times = 1;
    };
    void run();

    cv::VideoWriter m_writer;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_queue;
    bool m_closing = false;
    std::atomic<std::int64_t> m_framesWritten{0};
};

}  // namespace capture
