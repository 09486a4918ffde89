/*
 * Feeds frames to libx264 through libavcodec and appends the resulting packets to a string the
 * caller owns. A clip is one open, an encode for each frame, then one finish for the frames still
 * held back. Both encode and finish collect their output through drain, which also counts the
 * packets. Opening again drops the previous encoder and restarts the counters.
 */
#include "media/h264_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "media/av_library.h"
#include "media/av_log_quiet.h"

namespace media {

H264Encoder::~H264Encoder() {
    release();
}

void H264Encoder::release() {
    av::avcodec_free_context(&m_encoder);
    av::av_packet_free(&m_packet);
    av::av_frame_free(&m_converted);
    av::sws_freeContext(m_convert);
    // The three calls above null the pointers they are given; sws_freeContext takes its pointer by
    // value, so this one is cleared by hand.
    m_convert = nullptr;
    m_next = 0;
    m_framesOut = 0;
}

std::string H264Encoder::open(int width, int height, AVRational rate) {
    QuietAvLog();
    // Comes before the checks, so a refused size or rate leaves no encoder and encode and finish
    // return false.
    release();
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0)
        return "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " cannot be encoded as 4:2:0 (its sides must be even)";
    if (rate.num <= 0 || rate.den <= 0) return "the clip has no frame rate";
    const AVCodec* codec = av::avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) return "this system's libavcodec has no H.264 encoder (libx264)";
    m_encoder = av::avcodec_alloc_context3(codec);
    m_packet = av::av_packet_alloc();
    if (m_encoder == nullptr || m_packet == nullptr) return "out of memory";

    m_encoder->width = width;
    m_encoder->height = height;
    m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    m_encoder->color_range = AVCOL_RANGE_MPEG;
    // One tick lasts one frame (25/1 gives 1/25), which lets encode number time stamps 0, 1, 2.
    m_encoder->time_base = av_inv_q(rate);
    m_encoder->framerate = rate;
    m_encoder->level = 41;
    m_encoder->rc_max_rate = kH264MaxBitRate;
    // At the peak rate this buffer holds 62.5 / 50 = 1.25 seconds of stream.
    m_encoder->rc_buffer_size = static_cast<int>(kH264BufferBits);
    m_encoder->thread_count = 1;
    AVDictionary* options = nullptr;
    av::av_dict_set(&options, "preset", kH264Preset, 0);
    av::av_dict_set(&options, "profile", "high", 0);
    av::av_dict_set(&options, "crf", kH264Quality, 0);
    const int opened = av::avcodec_open2(m_encoder, codec, &options);
    // avcodec_open2 leaves the entries it did not use in the dictionary, so it is freed whether or
    // not opening succeeded.
    av::av_dict_free(&options);
    if (opened < 0)
        return "the H.264 encoder could not be opened for " + std::to_string(width) + " x " +
               std::to_string(height);
    return {};
}

bool H264Encoder::encode(AVFrame* frame, std::string& stream) {
    if (m_encoder == nullptr || frame == nullptr || frame->width != m_encoder->width ||
        frame->height != m_encoder->height)
        return false;
    AVFrame* input = frame;
    if (frame->format != AV_PIX_FMT_YUV420P) {
        // Allocated once and reused: every frame that gets here has the encoder's size.
        if (m_converted == nullptr) {
            m_converted = av::av_frame_alloc();
            if (m_converted == nullptr) return false;
            m_converted->format = AV_PIX_FMT_YUV420P;
            m_converted->width = frame->width;
            m_converted->height = frame->height;
            if (av::av_frame_get_buffer(m_converted, 0) < 0) return false;
        }
        // Keeps the context while the parameters match and replaces it otherwise, so the source
        // pixel format may change between frames.
        m_convert = av::sws_getCachedContext(
            m_convert, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        // The encoder may still hold a reference to the previous converted picture; this gives the
        // frame a buffer of its own rather than overwriting that one.
        if (m_convert == nullptr || av::av_frame_make_writable(m_converted) < 0) return false;
        if (av::sws_scale(m_convert, frame->data, frame->linesize, 0, frame->height, m_converted->data,
                          m_converted->linesize) != frame->height)
            return false;
        input = m_converted;
    }
    // When no conversion was needed, `input` is the caller's own frame, so its fields are changed.
    input->pts = m_next++;
    // A decoded frame carries its old picture type; the encoder chooses its own key frames.
    input->pict_type = AV_PICTURE_TYPE_NONE;
    if (av::avcodec_send_frame(m_encoder, input) < 0) return false;
    return drain(stream);
}

// Takes packets until the encoder wants more input (EAGAIN) or is flushed (EOF); both count as
// success, even when nothing was appended. Emptying it after each frame leaves room for the next
// avcodec_send_frame.
bool H264Encoder::drain(std::string& stream) {
    for (;;) {
        const int got = av::avcodec_receive_packet(m_encoder, m_packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        stream.append(reinterpret_cast<const char*>(m_packet->data),
                      static_cast<std::size_t>(m_packet->size));
        ++m_framesOut;
        av::av_packet_unref(m_packet);
    }
}

bool H264Encoder::finish(std::string& stream) {
    if (m_encoder == nullptr) return false;
    // A null frame starts the flush; after it the encoder takes no more frames until open is
    // called again.
    return av::avcodec_send_frame(m_encoder, nullptr) >= 0 && drain(stream);
}

}  // namespace media
