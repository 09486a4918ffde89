#pragma once

#include <string>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
}

namespace media {

// What a copy is written as: the program's recordings are "WMV2" in an ASF container, the export MPEG-4
// ("mp4v") in an MP4 file, or H.264 ("avc1", x264 with the archive's settings, see h264_encoder.h) in an
// MP4 file.
enum class ClipFormat { kWmv2Asf, kMpeg4Mp4, kH264Mp4 };

// Encodes yuv420p frames of one size straight into a clip file, with the settings the program's video
// writer uses for its recordings (a rate of 1.5 bits per pixel and frame, quantiser 3 at best, a key frame
// every 12 frames), so a copy keeps the quality of the recording it was made from; H.264 is encoded at the
// archive's constant quality instead, which keeps it as well. Every write is checked:
// a full disk or a lost file shows as a failed write() or finish().
class AvClipWriter {
public:
    AvClipWriter() = default;
    ~AvClipWriter();  // closes the file unfinished; the caller removes it
    AvClipWriter(const AvClipWriter&) = delete;
    AvClipWriter& operator=(const AvClipWriter&) = delete;

    // Creates `path` afresh (storage::CreateFreshFile: whatever stood at the name, a link too, is removed,
    // never written through) and writes the container's header. An odd width or height is rounded down to
    // even, as the codecs need. False (the file may exist, empty) when the file or the encoder cannot be
    // opened.
    bool open(const std::string& path, ClipFormat format, double fps, int width, int height);

    // The size frames must have (width and height as opened, rounded down to even).
    int width() const;
    int height() const;

    // Encodes the next frame (yuv420p of width() x height()); its time stamp and picture type are set here.
    bool write(AVFrame* frame);
    // Takes the frames the encoder still holds, writes the container's index and closes the file.
    bool finish();

private:
    bool drain();
    void release();

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_encoder = nullptr;
    AVStream* m_stream = nullptr;
    AVPacket* m_packet = nullptr;
    int m_fd = -1;  // the clip file; the container writes through it
    long long m_next = 0;
    bool m_headerWritten = false;
};

}  // namespace media
