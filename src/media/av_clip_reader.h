#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
}

namespace media {

// Reads the video of a recording frame by frame in the decoder's own picture format (yuv420p for a
// "WMV2" recording), so a copy that re-encodes the frames never converts their colours. One thread at a
// time; decoding runs on the caller's thread alone.
class AvClipReader {
public:
    AvClipReader() = default;
    ~AvClipReader();
    AvClipReader(const AvClipReader&) = delete;
    AvClipReader& operator=(const AvClipReader&) = delete;

    // False when the file cannot be opened, holds no video or its decoder is missing.
    bool open(const std::string& path);
    void close();

    // The rate the container gives (0 when it gives none).
    double fps() const { return m_fps; }
    // Frames as the container counts them, or its duration times its rate; 0 when it tells neither.
    int frameCount() const { return m_frameCount; }

    // Positions the reader so that the next read() returns frame `index` (counted from 0 in file order).
    // False when the file ends before it.
    bool seekToFrame(long long index);
    // The next frame in file order into `frame` (its earlier content is released). False at the end of the
    // file or on data that cannot be decoded.
    bool read(AVFrame* frame);

    // Reading undecoded, for clips whose frames are pictures of their own (Motion JPEG) that the caller may
    // decode in a quicker way. The clip's codec, an AVCodecID.
    int codecId() const;
    // The next packet of the video in file order into `packet`, as read() would decode it next, undecoded
    // (its earlier content is released). False at the end of the file, and after a jump, which leaves a
    // frame decoded for read().
    bool readPacket(AVPacket* packet);
    // A packet readPacket gave, decoded as read() would have decoded it, for a picture the caller could not
    // decode itself. Only for codecs whose every packet is one whole picture.
    bool decodePacket(const AVPacket* packet, AVFrame* frame);

    // Frames the decoder has produced since the reader was made, jumps included.
    long long framesDecoded() const { return m_framesDecoded; }

private:
    bool reopen();
    bool decode(AVFrame* frame);
    bool seekByTime(long long index);
    void learnKeyFrame(const AVPacket* packet);
    long long frameIndexOf(const AVFrame* frame) const;

    std::string m_path;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_pending = nullptr;  // a frame decoded ahead by a seek, returned by the next read()
    bool m_hasPending = false;
    long long m_next = 0;  // the index of the frame the next read() returns
    int m_stream = -1;
    double m_fps = 0;
    int m_frameCount = 0;
    bool m_draining = false;
    bool m_ended = false;
    long long m_framesDecoded = 0;
    std::set<std::int64_t> m_keyFrames;  // timestamps of the key frames read so far
    // After a jump, packets before this timestamp are dropped; kNoSkip when none are.
    static constexpr std::int64_t kNoSkip = std::numeric_limits<std::int64_t>::min();
    std::int64_t m_skipBefore = kNoSkip;
};

}  // namespace media
