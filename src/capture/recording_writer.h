#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <opencv2/core.hpp>

#include "media/av_clip_writer.h"
#include "media/yuv_frame.h"

namespace capture {

// The examination's recording, encoded on its own thread so that encoding a full-HD frame never holds
// up the live picture. The loop hands over each due frame with how many times it is to be written; the
// queue is short and bounded, and a full queue makes the loop wait, so no frame the schedule counted
// is ever left out and the file plays exactly as long as the examination took.
//
// The file is what OpenCV's video writer made of the same pictures: "WMV2" in ASF at the writer settings
// of media::AvClipWriter. The live frames are yuv420p already and go to the encoder as they are, sharing
// their buffers (no conversion, no copy). A frame of odd width or height loses its rightmost column or
// bottom row, as the codec needs even sizes.
class RecordingWriter {
public:
    static constexpr std::size_t kQueueDepth = 4;

    // Called on the encoder thread with every frame just before it is encoded (tests hold the encoder
    // there); empty by default.
    using EncodeHook = std::function<void(const media::YuvFrame& frame)>;

    explicit RecordingWriter(EncodeHook beforeEncode = {}) : m_beforeEncode(std::move(beforeEncode)) {}
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates the file ("WMV2", fps, size; whatever stood at the path is replaced) and sets up the encoder
    // on the caller's thread, so failure is known at once.
    bool open(const std::string& path, double fps, cv::Size size);
    bool isOpen() const { return m_thread.joinable(); }

    // Queues the frame (of the size opened) to be written `times` times. The frame must not be changed
    // afterwards; the queue and the encoder keep it by reference (no copy) and let go of it once it is
    // encoded, so its buffer can be reused. A frame of another size is left out, as OpenCV's writer did.
    void write(const media::YuvFrame& frame, int times);

    // Writes what is queued, finalises the file and ends the thread. Safe to call more than once.
    void close();

    std::int64_t framesWritten() const { return m_framesWritten.load(); }

    // True once the file stopped taking the recording (see recording_room.h): a write to it failed, or
    // the file or its room is found wanting by the check after every frame handed on and once more when
    // the file is closed. Encoding goes on regardless, so the loop keeps its pace; the file keeps what
    // reached it.
    bool failed() const { return m_failed.load(); }

private:
    struct Entry {
        media::YuvFrame frame;
        int times = 1;
    };
    void run();
    void checkFile(bool closed);

    EncodeHook m_beforeEncode;
    std::unique_ptr<media::AvClipWriter> m_writer;
    std::string m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // A fixed ring of kQueueDepth entries: queueing a frame allocates nothing.
    std::array<Entry, kQueueDepth> m_queue;
    std::size_t m_head = 0, m_count = 0;
    bool m_closing = false;
    std::atomic<std::int64_t> m_framesWritten{0};
    std::atomic<bool> m_failed{false};
};

}  // namespace capture
