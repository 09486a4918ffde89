#include "media/av_clip_reader.h"

#include <cmath>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "media/av_library.h"
#include "media/av_log_quiet.h"

namespace media {

namespace {

// Packets in a row the decoder may refuse (a damaged stretch) before the clip counts as ended there.
constexpr int kMaxBadPackets = 64;

}  // namespace

AvClipReader::~AvClipReader() {
    close();
}

void AvClipReader::close() {
    av::avcodec_free_context(&m_decoder);
    av::avformat_close_input(&m_format);
    av::av_packet_free(&m_packet);
    av::av_frame_free(&m_pending);
    m_hasPending = false;
    m_keyFrames.clear();
    m_skipBefore = kNoSkip;
    m_stream = -1;
    m_draining = false;
    m_ended = false;
    m_next = 0;
}

bool AvClipReader::open(const std::string& path) {
    QuietAvLog();
    close();
    m_path = path;
    m_fps = 0;
    m_frameCount = 0;
    if (av::avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (av::avformat_find_stream_info(m_format, nullptr) < 0) return false;
    m_stream = av::av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0) return false;
    AVStream* stream = m_format->streams[m_stream];
    const AVCodec* codec = av::avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return false;
    m_decoder = av::avcodec_alloc_context3(codec);
    m_packet = av::av_packet_alloc();
    m_pending = av::av_frame_alloc();
    if (m_decoder == nullptr || m_packet == nullptr || m_pending == nullptr) return false;
    if (av::avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0) return false;
    // The copy decodes on a thread of its own while another encodes; the decoder itself stays on it.
    m_decoder->thread_count = 1;
    if (av::avcodec_open2(m_decoder, codec, nullptr) < 0) return false;

    const AVRational rate = av::av_guess_frame_rate(m_format, stream, nullptr);
    m_fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (stream->nb_frames > 0) {
        m_frameCount = static_cast<int>(stream->nb_frames);
    } else {
        double seconds =
            m_format->duration > 0 ? static_cast<double>(m_format->duration) / AV_TIME_BASE : 0.0;
        if (seconds <= 0 && stream->duration > 0) seconds = stream->duration * av_q2d(stream->time_base);
        m_frameCount = seconds > 0 && m_fps > 0 ? static_cast<int>(std::floor(seconds * m_fps + 0.5)) : 0;
    }
    return true;
}

bool AvClipReader::reopen() {
    const std::string path = m_path;
    const double fps = m_fps;
    const int frames = m_frameCount;
    if (!open(path)) return false;
    m_fps = fps;
    m_frameCount = frames;
    return true;
}

bool AvClipReader::read(AVFrame* frame) {
    if (m_hasPending) {
        av::av_frame_unref(frame);
        av::av_frame_move_ref(frame, m_pending);
        m_hasPending = false;
        ++m_next;
        return true;
    }
    if (!decode(frame)) return false;
    ++m_next;
    return true;
}

int AvClipReader::codecId() const {
    return m_decoder != nullptr ? static_cast<int>(m_decoder->codec_id) : static_cast<int>(AV_CODEC_ID_NONE);
}

bool AvClipReader::readPacket(AVPacket* packet) {
    if (m_format == nullptr || m_hasPending || m_draining || m_ended) return false;
    for (;;) {
        av::av_packet_unref(packet);
        if (av::av_read_frame(m_format, packet) < 0) {
            m_ended = true;
            return false;
        }
        if (packet->stream_index == m_stream) break;
    }
    ++m_next;
    return true;
}

bool AvClipReader::decodePacket(const AVPacket* packet, AVFrame* frame) {
    if (m_decoder == nullptr || av::avcodec_send_packet(m_decoder, packet) < 0) return false;
    if (av::avcodec_receive_frame(m_decoder, frame) < 0) return false;
    ++m_framesDecoded;
    return true;
}

bool AvClipReader::decode(AVFrame* frame) {
    if (m_decoder == nullptr || m_ended) return false;
    int badPackets = 0;
    for (;;) {
        const int received = av::avcodec_receive_frame(m_decoder, frame);
        if (received == 0) {
            ++m_framesDecoded;
            return true;
        }
        if (received != AVERROR(EAGAIN) || m_draining) {
            m_ended = true;
            return false;
        }
        const int got = av::av_read_frame(m_format, m_packet);
        if (got < 0) {
            // The end of the file (or a read error, which ends it just the same): take what the decoder
            // still holds.
            m_draining = true;
            av::avcodec_send_packet(m_decoder, nullptr);
            continue;
        }
        if (m_packet->stream_index != m_stream) {
            av::av_packet_unref(m_packet);
            continue;
        }
        learnKeyFrame(m_packet);
        if (m_skipBefore != kNoSkip && m_packet->pts != AV_NOPTS_VALUE) {
            // After a jump: the frames before the key frame the target needs are not decoded.
            if (m_packet->pts < m_skipBefore) {
                av::av_packet_unref(m_packet);
                continue;
            }
            m_skipBefore = kNoSkip;
        }
        const int sent = av::avcodec_send_packet(m_decoder, m_packet);
        av::av_packet_unref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            if (++badPackets > kMaxBadPackets) {
                m_ended = true;
                return false;
            }
        } else {
            badPackets = 0;
        }
    }
}

void AvClipReader::learnKeyFrame(const AVPacket* packet) {
    // The container's own index has an entry about every second, and a jump by it lands on the key frame
    // before that entry: up to a second and a half of frames to decode before the target. Every key frame
    // read is kept, so a later jump near frames already read (a drag turning back) decodes from the key
    // frame right before its target; it also joins the container's index, which then mostly lands there.
    if (!(packet->flags & AV_PKT_FLAG_KEY) || packet->pts == AV_NOPTS_VALUE) return;
    m_keyFrames.insert(packet->pts);
    if (packet->pos >= 0)
        av::av_add_index_entry(m_format->streams[m_stream], packet->pos, packet->pts, 0, 0, AVINDEX_KEYFRAME);
}

long long AvClipReader::frameIndexOf(const AVFrame* frame) const {
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE || m_fps <= 0) return -1;
    const AVStream* stream = m_format->streams[m_stream];
    const long long start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return std::llround(static_cast<double>(frame->best_effort_timestamp - start) *
                        av_q2d(stream->time_base) * m_fps);
}

// Jumps to the key frame at or before `index` and decodes on to it. False when the container cannot
// seek or its timestamps do not lead to the frame exactly; the caller then counts frames from the start.
bool AvClipReader::seekByTime(long long index) {
    if (m_fps <= 0) return false;
    const AVStream* stream = m_format->streams[m_stream];
    const long long start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const long long target =
        start + std::llround(static_cast<double>(index) / m_fps / av_q2d(stream->time_base));
    if (av::av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The last key frame read at or before the target: what comes before it is not needed.
    const auto after = m_keyFrames.upper_bound(target);
    m_skipBefore = after == m_keyFrames.begin() ? kNoSkip : *std::prev(after);
    av::avcodec_flush_buffers(m_decoder);
    m_draining = false;
    m_ended = false;
    m_hasPending = false;
    bool keySeen = false;
    for (;;) {
        if (!decode(m_pending)) return false;
        const long long at = frameIndexOf(m_pending);
        if (at < 0) return false;
        // Frames before the first key frame after a jump lack their reference pictures.
        keySeen = keySeen || m_pending->pict_type == AV_PICTURE_TYPE_I;
        if (!keySeen) {
            if (at >= index) return false;
            continue;
        }
        if (at > index) return false;
        if (at == index) {
            m_hasPending = true;
            m_next = index;
            return true;
        }
    }
}

bool AvClipReader::seekToFrame(long long index) {
    if (m_decoder == nullptr || index < 0) return false;
    if (index == m_next && m_hasPending) return true;
    if (index >= m_next && index - m_next < 12 && !m_ended) {
        // Close ahead: decoding on is as quick as a jump.
    } else if (seekByTime(index)) {
        return true;
    } else if (!reopen()) {
        return false;
    }
    AVFrame* skipped = av::av_frame_alloc();
    if (skipped == nullptr) return false;
    bool ok = true;
    while (ok && m_next < index) ok = read(skipped);
    av::av_frame_free(&skipped);
    // The frame itself is decoded now, so a position past the end fails here and not at the next read.
    if (ok && !m_hasPending) ok = m_hasPending = decode(m_pending);
    return ok;
}

}  // namespace media
