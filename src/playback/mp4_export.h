#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "media/av_clip_writer.h"
#include "media/av_frame_ptr.h"
#include "platform/job.h"

namespace media {
class AvClipReader;
class AvClipWriter;
}  // namespace media

namespace playback {

// The encoding behind ExportMp4, off the user interface thread: every frame of a recording, unchanged, at
// its own rate and size, into an MP4 file of MPEG-4 ("mp4v") or H.264 ("avc1"). The file is written under a
// partial name beside the target and renamed over the target (which the user agreed to replace) only once
// every frame is in it. It reports the percentage to show (ExportProgressAfter, as done of 100) and its end
// (platform::Job).
class Mp4Export : public platform::Job {
public:
    Mp4Export();
    ~Mp4Export();  // stops a running export, waits for it; nothing partial remains

    // Opens the recording, reads its first frame and opens the writer for `format` (kMpeg4Mp4 or
    // kH264Mp4). False, with nothing left on disk, when any of these fails.
    bool open(const std::string& source, const std::string& target,
              media::ClipFormat format = media::ClipFormat::kMpeg4Mp4);

    double fps() const { return m_fps; }             // the recording's rate, 30 when it reports none
    int frameCount() const { return m_frameCount; }  // as the container reports it; 0 when unknown

    // Encodes on a worker thread. False when nothing was opened or an export runs already. cancel()
    // stops the export after the frame in hand; it ends unsucceeded and removes its partial file.
    bool start();

    // After join(): the whole clip is in the target.
    bool succeeded() const { return m_succeeded.load(); }
    long long framesWritten() const { return m_written.load(); }

private:
    bool run();

    std::unique_ptr<media::AvClipReader> m_capture;
    std::unique_ptr<media::AvClipWriter> m_writer;
    media::AvFramePtr m_first;
    std::string m_partial;
    std::string m_target;
    double m_fps = 30.0;
    int m_frameCount = 0;
    std::atomic<bool> m_succeeded{false};
    std::atomic<long long> m_written{0};
};

}  // namespace playback
