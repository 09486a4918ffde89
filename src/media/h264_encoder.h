#pragma once

#include <string>

extern "C" {
#include <libavutil/rational.h>
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
}

namespace media {

// How the archive's H.264 copies are encoded (x264 through libavcodec): its "fast" preset, constant
// quality 18 (a picture the eye does not tell from its source), the rate held within what level 4.1
// allows a High profile stream (50 Mbit/s, a buffer of 62.5 Mbit). The benchmark gives ffmpeg the same.
inline constexpr char kH264Preset[] = "fast";
inline constexpr char kH264Quality[] = "18";
inline constexpr long long kH264MaxBitRate = 50'000'000;
inline constexpr long long kH264BufferBits = 62'500'000;

// Encodes frames of one size into an H.264 High profile, level 4.1, 4:2:0 8-bit elementary stream in the
// Annex B byte stream format (start codes; the sequence and picture parameter sets before every key frame),
// limited-range YCbCr. One encoding thread: the caller's own, x264 starts none (threads=1), so whoever runs
// it decides its priority. One thread at a time.
class H264Encoder {
public:
    H264Encoder() = default;
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Empty when the encoder is ready for frames of `width` x `height` (even) at `rate` frames per second,
    // else why not. The level's limits on size and rate are the caller's to check: x264 only signals it.
    std::string open(int width, int height, AVRational rate);

    // Encodes the next frame (of the size opened, any pixel format swscale reads: converted to yuv420p when
    // it is not), appending what the encoder gives back to `stream`. Its time stamp and picture type are
    // set here. False when the encoder fails.
    bool encode(AVFrame* frame, std::string& stream);
    // Appends the frames the encoder still holds. False when it fails.
    bool finish(std::string& stream);

    // Frames in the stream so far (each packet x264 gives is one frame).
    long long framesOut() const { return m_framesOut; }

private:
    bool drain(std::string& stream);
    void release();

    AVCodecContext* m_encoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_converted = nullptr;  // a frame of another format, as yuv420p
    SwsContext* m_convert = nullptr;
    long long m_next = 0;
    long long m_framesOut = 0;
};

}  // namespace media
