/*
 * Reads ahead on a second thread through a bounded queue. The loop waits for room, decodes, lets
 * the prepare step alter the frame and queues it; take empties the queue from the front, and
 * recycle feeds used pictures back as spares. One condition variable serves both directions, so a
 * change in the queue or the stop flag notifies all waiters.
 */
#include "playback/frame_reader_thread.h"

#include "media/av_clip_reader.h"
#include "media/av_library.h"

namespace playback {

FrameReaderThread::FrameReaderThread(media::AvClipReader& reader, long long maxFrames, Prepare prepare)
    : m_reader(reader), m_maxFrames(maxFrames), m_prepare(std::move(prepare)) {}

FrameReaderThread::~FrameReaderThread() {
    stop();
}

void FrameReaderThread::start() {
    if (m_thread.joinable()) return;
    m_thread = std::thread(&FrameReaderThread::run, this);
}

void FrameReaderThread::run() {
    media::AvFramePtr frame;
    for (long long read = 0;; ++read) {
        // With a limit of 2, frames 0 and 1 are read and the third turn ends here; a limit of 0
        // reads nothing.
        if (m_maxFrames >= 0 && read >= m_maxFrames) {
            std::lock_guard lock(m_mutex);
            m_reachedLimit = true;
            break;
        }
        media::AvFramePtr spare;
        {
            std::unique_lock lock(m_mutex);
            // Room is awaited before decoding. Only this thread adds to the queue, so the room is
            // still there at the push below.
            m_changed.wait(lock, [this] { return m_stop || m_queue.size() < kDepth; });
            if (m_stop) break;
            if (!m_spare.empty()) {
                spare = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        // Queuing moved the last frame away, so each turn needs a new one.
        if (!frame) frame = media::NewAvFrame();
        if (!frame || !m_reader.read(frame.get())) break;
        if (m_prepare && !m_prepare(frame, spare)) {
            std::lock_guard lock(m_mutex);
            m_failed = true;
            break;
        }
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(frame));
            // Only pictures are worth keeping: an empty frame is made in no time, a picture costs page faults.
            if (spare && spare->buf[0] != nullptr && m_spare.size() < kDepth) m_spare.push_back(std::move(spare));
        }
        m_changed.notify_all();
    }
    {
        // Each way out of the loop passes here, after its own flag was set. A take that returns
        // false at the end therefore finds reachedLimit() and failed() settled.
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool FrameReaderThread::take(media::AvFramePtr& frame) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_queue.empty() || m_ended || m_stop; });
    // A stop wins over frames still queued; a plain end lets them be taken first.
    if (m_queue.empty() || m_stop) return false;
    frame = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void FrameReaderThread::recycle(media::AvFramePtr frame) {
    if (!frame) return;
    // A picture the encoder still holds, or one of the decoder's, is let go (the decoder's returns to its
    // pool); a picture of our own that nobody else holds is written into again.
    if (!av::av_frame_is_writable(frame.get())) return;
    std::lock_guard lock(m_mutex);
    if (m_spare.size() < kDepth) m_spare.push_back(std::move(frame));
}

bool FrameReaderThread::reachedLimit() const {
    std::lock_guard lock(m_mutex);
    return m_reachedLimit;
}

bool FrameReaderThread::failed() const {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

// A read in progress is not interrupted: the join lasts until the loop next looks at the flag. The
// flag stays set, so this reader cannot be used again.
void FrameReaderThread::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

}  // namespace playback
