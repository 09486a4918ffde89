#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace playback {

// Decodes a clip on a thread of its own while the caller encodes, so a copy costs about as long as the
// slower of the two instead of their sum. The queue between them is short and bounded (the reader waits
// while it is full), so memory stays the same for a clip of any length. Buffers the caller hands back
// are decoded into again: a fresh full-HD buffer per frame costs page faults worth a good part of a decode.
class FrameReaderThread {
public:
    static constexpr std::size_t kDepth = 4;

    // Called on the reader thread with every frame read, before it is queued (scaling, stamping).
    using Prepare = std::function<void(cv::Mat& frame)>;

    // Reads from `capture` (open, positioned) at most `maxFrames` frames (no limit when negative). The
    // capture belongs to the reader until it has been stopped.
    FrameReaderThread(cv::VideoCapture& capture, long long maxFrames, Prepare prepare = {});
    ~FrameReaderThread();  // stops and joins
    FrameReaderThread(const FrameReaderThread&) = delete;
    FrameReaderThread& operator=(const FrameReaderThread&) = delete;

    void start();
    // The next frame in file order, waiting until it is decoded. False once nothing follows: the end of
    // the file (or a frame that cannot be decoded), the limit reached, or a stop.
    bool take(cv::Mat& frame);
    // A frame the caller is done with; its buffer is decoded into again.
    void recycle(cv::Mat frame);
    // True when the reader ended because `maxFrames` were read (not at an early end of the file).
    bool reachedLimit() const;
    // Ends the reader and waits for it.
    void stop();

private:
    void run();

    cv::VideoCapture& m_capture;
    const long long m_maxFrames;
    Prepare m_prepare;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<cv::Mat> m_queue;   // guarded by m_mutex
    std::vector<cv::Mat> m_spare;  // guarded by m_mutex
    bool m_stop = false;           // guarded by m_mutex
    bool m_ended = false;          // guarded by m_mutex
    bool m_reachedLimit = false;   // guarded by m_mutex
};

}  // namespace playback
