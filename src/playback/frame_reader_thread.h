#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "media/av_frame_ptr.h"

namespace media {
class AvClipReader;
}  // namespace media

namespace playback {

// Decodes a clip on a thread of its own while the caller encodes, so a copy costs about as long as the
// slower of the two instead of their sum. The queue between them is short and bounded (the reader waits
// while it is full), so memory stays the same for a clip of any length. Frames the caller hands back are
// used again: their pictures return to the decoder's pool, or take the next scaled or stamped frame.
class FrameReaderThread {
public:
    static constexpr std::size_t kDepth = 4;

    // Called on the reader thread with every frame read, before it is queued (scaling, stamping); may put
    // a frame of new pixels in its place, written into `spare`. False stops the reading as at an error.
    using Prepare = std::function<bool(media::AvFramePtr& frame, media::AvFramePtr& spare)>;

    // Reads from `reader` (open, positioned) at most `maxFrames` frames (no limit when negative). The
    // reader belongs to this thread until it has been stopped.
    FrameReaderThread(media::AvClipReader& reader, long long maxFrames, Prepare prepare = {});
    ~FrameReaderThread();  // stops and joins
    FrameReaderThread(const FrameReaderThread&) = delete;
    FrameReaderThread& operator=(const FrameReaderThread&) = delete;

    void start();
    // The next frame in file order, waiting until it is decoded. False once nothing follows: the end of
    // the file (or a frame that cannot be decoded or prepared), the limit reached, or a stop.
    bool take(media::AvFramePtr& frame);
    // A frame the caller is done with.
    void recycle(media::AvFramePtr frame);
    // True when the reader ended because `maxFrames` were read (not at an early end of the file).
    bool reachedLimit() const;
    // True when a frame could not be prepared (no memory, no scaler): the frames taken are not the clip.
    bool failed() const;
    // Ends the reader and waits for it.
    void stop();

private:
    void run();

    media::AvClipReader& m_reader;
    const long long m_maxFrames;
    Prepare m_prepare;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<media::AvFramePtr> m_queue;   // guarded by m_mutex
    std::vector<media::AvFramePtr> m_spare;  // guarded by m_mutex
    bool m_stop = false;              // guarded by m_mutex
    bool m_ended = false;             // guarded by m_mutex
    bool m_reachedLimit = false;      // guarded by m_mutex
    bool m_failed = false;            // guarded by m_mutex
};

}  // namespace playback
