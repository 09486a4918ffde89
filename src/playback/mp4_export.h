#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "playback/av_frame_ptr.h"
#include "platform/worker_thread.h"

namespace playback {

class AvClipReader;
class AvClipWriter;

// The encoding behind ExportMp4, off the user interface thread: every frame of a recording, unchanged, at
// its own rate and size, into an MPEG-4 file ("mp4v"). The file is written under a partial name beside the
// target and renamed over the target (which the user agreed to replace) only once every frame is in it.
class Mp4Export {
public:
    Mp4Export();
    ~Mp4Export();  // stops a running export, waits for it; nothing partial remains
    Mp4Export(const Mp4Export&) = delete;
    Mp4Export& operator=(const Mp4Export&) = delete;

    // Opens the recording, reads its first frame and opens the writer. False, with nothing left on disk,
    // when any of these fails.
    bool open(const std::string& source, const std::string& target);

    double fps() const { return m_fps; }             // the recording's rate, 30 when it reports none
    int frameCount() const { return m_frameCount; }  // as the container reports it; 0 when unknown

    // Encodes on a worker thread. `progress` is called on that thread with each percentage to show
    // (ExportProgressAfter); `ended` once as the worker's last step. Neither may wait for anyone.
    bool start(std::function<void(int percent)> progress, std::function<void()> ended);
    bool running() const { return m_alive.load(); }
    // Stops the export after the frame in hand; it ends unsucceeded and removes its partial file.
    void cancel() { m_worker.requestStop(); }
    void join();

    // After join(): the whole clip is in the target.
    bool succeeded() const { return m_succeeded.load(); }
    long long framesWritten() const { return m_written.load(); }

private:
    bool run(const std::function<void(int)>& progress);

    std::unique_ptr<AvClipReader> m_capture;
    std::unique_ptr<AvClipWriter> m_writer;
    AvFramePtr m_first;
    std::string m_partial;
    std::string m_target;
    double m_fps = 30.0;
    int m_frameCount = 0;
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_succeeded{false};
    std::atomic<long long> m_written{0};
    platform::WorkerThread m_worker;
};

}  // namespace playback
