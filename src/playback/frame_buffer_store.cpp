/*
 * Passes frame buffers from a decoder that ends to the next one through a single list under a
 * mutex. keep fills the list and take removes from it, so a buffer handed out is no longer known
 * here.
 */
#include "playback/frame_buffer_store.h"

#include <algorithm>

#include "playback/player_decoder.h"

namespace playback {

FrameBufferStore& FrameBufferStore::Instance() {
    static FrameBufferStore store;
    return store;
}

cv::Mat FrameBufferStore::take(int rows, int cols) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->rows != rows || it->cols != cols || !FrameUnshared(*it)) continue;
        cv::Mat buffer = std::move(*it);
        // The pixels have moved to `buffer` by now, so erasing drops only an empty header.
        m_kept.erase(it);
        return buffer;
    }
    return {};
}

void FrameBufferStore::keep(std::vector<cv::Mat>& buffers, std::size_t limit) {
    std::lock_guard lock(m_mutex);
    for (cv::Mat& buffer : buffers) {
        if (buffer.empty() || !FrameUnshared(buffer)) continue;
        // One frame size at a time: the clip played last is the likeliest next.
        std::erase_if(m_kept, [&](const cv::Mat& k) { return k.rows != buffer.rows || k.cols != buffer.cols; });
        if (m_kept.size() >= limit) break;
        m_kept.push_back(std::move(buffer));
    }
    // Lets go of what was not stored: shared buffers and those beyond the limit.
    buffers.clear();
}

std::size_t FrameBufferStore::count() const {
    std::lock_guard lock(m_mutex);
    return m_kept.size();
}

void FrameBufferStore::clear() {
    std::lock_guard lock(m_mutex);
    m_kept.clear();
}

}  // namespace playback
