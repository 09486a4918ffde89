#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

namespace playback {

// Frame buffers kept from one player decoder to the next. A decoder fills up to 342 MB of full-HD frames
// (its cache and spares); memory the process has not used before costs a page fault every 4 KB, and on a
// virtual machine far more, which made the first second of every clip played cost as much again as
// decoding it. So a decoder that ends hands its buffers over, and the next one takes them before asking
// the system for new memory.
//
// The store keeps the buffers of one frame size, at most as many as one decoder with the default cache
// holds (kept, they stay in memory between clips); buffers of another size are dropped when those of a new
// size come in. Only buffers nobody else holds are kept or handed out. Thread-safe.
class FrameBufferStore {
public:
    static FrameBufferStore& Instance();

    // A kept buffer of `rows` x `cols` CV_8UC3 that nobody else holds; empty when there is none.
    cv::Mat take(int rows, int cols);
    // Keeps those of `buffers` that nobody else holds, up to `limit` buffers in all; clears `buffers`.
    void keep(std::vector<cv::Mat>& buffers, std::size_t limit);

    std::size_t count() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<cv::Mat> m_kept;
};

}  // namespace playback
