#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <opencv2/core.hpp>

#include "playback/player_decoder.h"

namespace playback {

// Decodes the frames a playing player shows next on a thread of its own, a few frames ahead, so a frame
// that is slow to decode (a key frame, a burst of new memory) is ready when its time comes instead of
// being drawn late. While it runs it owns the decoder; after stop() the decoder is the caller's again,
// with the frames read ahead in its cache (a pause right after them finds them there).
class PlayerReadAhead {
public:
    // Frames decoded but not yet taken; the reader waits while this many are waiting. A quarter of a
    // second of frames: on a busy machine the reader may get no turn for a while without a frame being
    // late.
    static constexpr std::size_t kDepth = 8;
    // The frames waiting, the one on screen, the one the window may still paint and the one being decoded
    // fit in the decoder's spare buffers, whatever the size of its cache.
    static_assert(kDepth + 3 <= PlayerDecoder::kSpareBuffers);

    struct Frame {
        int index = 0;
        bool ok = false;  // false: end of file or a frame that cannot be decoded; nothing follows
        cv::Mat frame;
        std::int64_t decodeNanos = 0;  // time the decoder took for it
    };

    explicit PlayerReadAhead(PlayerDecoder& decoder);
    ~PlayerReadAhead();  // stops and joins
    PlayerReadAhead(const PlayerReadAhead&) = delete;
    PlayerReadAhead& operator=(const PlayerReadAhead&) = delete;

    // Starts reading at frame `first` (the first read may be a cache hit or a seek, the rest are
    // sequential). Stops a reader that runs.
    void start(int first);
    // Ends the reader, waits for it and forgets the frames not taken.
    void stop();
    // Started and not stopped (the reader may already have reached the end of the file).
    bool running() const { return m_thread.joinable(); }

    // The next frame in file order; waits until it is decoded. A frame that is not ok once the reader
    // has ended.
    Frame take();

private:
    void run(int first);
    void read(int first);

    PlayerDecoder& m_decoder;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Frame> m_queue;  // guarded by m_mutex
    bool m_stop = false;        // guarded by m_mutex
    bool m_ended = false;       // the reader has returned; guarded by m_mutex
};

// Inline: a small helper of the player, kept whole in its header.

inline PlayerReadAhead::PlayerReadAhead(PlayerDecoder& decoder) : m_decoder(decoder) {}

inline PlayerReadAhead::~PlayerReadAhead() {
    stop();
}

inline void PlayerReadAhead::start(int first) {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
        m_ended = false;
        m_queue.clear();
    }
    m_thread = std::thread(&PlayerReadAhead::run, this, first);
}

inline void PlayerReadAhead::stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

inline PlayerReadAhead::Frame PlayerReadAhead::take() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_queue.empty() || m_ended; });
    if (m_queue.empty()) return Frame{};  // the reader has ended after its last frame
    Frame next = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return next;
}

inline void PlayerReadAhead::run(int first) {
    read(first);
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

inline void PlayerReadAhead::read(int first) {
    const auto stopped = [&] {
        std::lock_guard lock(m_mutex);
        return m_stop;
    };
    for (int index = first;; ++index) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || m_queue.size() < kDepth; });
            if (m_stop) return;
        }
        Frame next;
        next.index = index;
        const auto t0 = std::chrono::steady_clock::now();
        bool abandoned = false;
        next.ok = m_decoder.frameAt(index, next.frame, stopped, &abandoned);
        next.decodeNanos =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
                .count();
        if (abandoned) return;
        const bool ok = next.ok;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(next));
        }
        m_changed.notify_all();
        if (!ok) return;
    }
}

}  // namespace playback
