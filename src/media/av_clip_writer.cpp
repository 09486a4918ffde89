/*
 * Encodes frames with libavcodec and stores them through libavformat, whose output passes through
 * callbacks on a descriptor opened here. open() sets up the encoder, then the file, then the
 * header; each write() stamps a frame, sends it and lets drain() move finished packets to the
 * container; finish() empties the encoder and writes the trailer. m_headerWritten gates write()
 * and finish(), and release() returns the writer to its unopened state.
 */
#include "media/av_clip_writer.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "media/av_library.h"
#include "media/av_log_quiet.h"
#include "media/h264_encoder.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"

namespace media {

namespace {

// The clip goes to a descriptor the writer opened itself: libavformat's own file access would open the name
// to truncate and follow a link standing there. What is written goes to the file in pieces of 256 KB, as
// through that file access (so OpenCV's writer wrote the recordings); the room checks
// (capture/recording_room.h) count on no single write being larger.
constexpr int kIoBufferSize = 256 * 1024;

int WriteToFile(void* opaque, uint8_t* data, int size) {
    const int fd = *static_cast<const int*>(opaque);
    // Cleared first because AVERROR(0) would read as success: a failed write that sets no errno is
    // reported as EIO.
    errno = 0;
    if (size <= 0 ||
        storage::WriteAll(fd, reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)))
        return size;
    return AVERROR(errno != 0 ? errno : EIO);
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<const int*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
    }
    // lseek does not know FFmpeg's AVSEEK_FORCE bit, so it is masked out.
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

}  // namespace

AvClipWriter::~AvClipWriter() {
    release();
}

// Also cleans up after an open() that stopped halfway. Nothing is flushed, so finish() must do
// that first. The I/O context goes before m_format, through which it is reached; the stream
// belongs to m_format and is only forgotten.
void AvClipWriter::release() {
    av::avcodec_free_context(&m_encoder);
    if (m_format != nullptr) {
        if (m_format->pb != nullptr) {
            av::av_freep(&m_format->pb->buffer);  // the context's buffer, which it may have replaced
            av::avio_context_free(&m_format->pb);
        }
        av::avformat_free_context(m_format);
        m_format = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    av::av_packet_free(&m_packet);
    m_stream = nullptr;
    m_headerWritten = false;
    m_next = 0;
}

int AvClipWriter::width() const {
    return m_encoder != nullptr ? m_encoder->width : 0;
}

int AvClipWriter::height() const {
    return m_encoder != nullptr ? m_encoder->height : 0;
}

bool AvClipWriter::open(const std::string& path, ClipFormat format, double fps, int width, int height) {
    QuietAvLog();
    release();
    // Clearing the lowest bit turns 641 into 640, and 1 into 0, which is then refused. The negated
    // comparison also refuses a NaN rate.
    width &= ~1;
    height &= ~1;
    if (width <= 0 || height <= 0 || !(fps > 0)) return false;
    const bool wmv2 = format == ClipFormat::kWmv2Asf;
    const bool h264 = format == ClipFormat::kH264Mp4;
    if (av::avformat_alloc_output_context2(&m_format, nullptr, wmv2 ? "asf" : "mp4", path.c_str()) < 0) return false;
    const AVCodec* codec = h264 ? av::avcodec_find_encoder_by_name("libx264")
                                : av::avcodec_find_encoder(wmv2 ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MPEG4);
    if (codec == nullptr) return false;
    m_stream = av::avformat_new_stream(m_format, nullptr);
    m_encoder = av::avcodec_alloc_context3(codec);
    m_packet = av::av_packet_alloc();
    if (m_stream == nullptr || m_encoder == nullptr || m_packet == nullptr) return false;

    const AVRational rate = av::av_d2q(fps, 65535);
    m_encoder->width = width;
    m_encoder->height = height;
    m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    m_encoder->time_base = av_inv_q(rate);
    m_encoder->framerate = rate;
    m_encoder->thread_count = 1;
    AVDictionary* options = nullptr;
    if (h264) {
        m_encoder->color_range = AVCOL_RANGE_MPEG;
        av::av_dict_set(&options, "preset", kH264Preset, 0);
        av::av_dict_set(&options, "profile", "high", 0);
        av::av_dict_set(&options, "crf", kH264Quality, 0);
    } else {
        m_encoder->codec_tag = wmv2 ? MKTAG('W', 'M', 'V', '2') : MKTAG('m', 'p', '4', 'v');
        // 640x480 at 25 fps gives 11,520,000 bits per second; the product is a double, so it can
        // be capped before it would overflow an int.
        m_encoder->bit_rate =
            static_cast<int64_t>(std::min(1.5 * fps * width * height, static_cast<double>(INT_MAX)));
        m_encoder->qmin = 3;
        m_encoder->gop_size = 12;
    }
    if ((m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0) m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = av::avcodec_open2(m_encoder, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
    // not opening worked.
    av::av_dict_free(&options);
    if (opened < 0) return false;
    if (av::avcodec_parameters_from_context(m_stream->codecpar, m_encoder) < 0) return false;
    m_stream->time_base = m_encoder->time_base;
    m_stream->avg_frame_rate = rate;

    // Created only now, so a missing or refused encoder leaves whatever stood at the path
    // untouched.
    m_fd = storage::CreateFreshFile(path);
    if (m_fd < 0) return false;
    auto* buffer = static_cast<unsigned char*>(av::av_malloc(kIoBufferSize));
    if (buffer == nullptr) return false;
    // The callbacks read m_fd through its address, so this object must stay in place while the
    // container is open. The buffer passes to the context only on success.
    m_format->pb = av::avio_alloc_context(buffer, kIoBufferSize, 1, &m_fd, nullptr, &WriteToFile, &SeekInFile);
    if (m_format->pb == nullptr) {
        av::av_free(buffer);
        return false;
    }
    // Without this the container hands over every packet (3200 bytes in ASF) on its own.
    m_format->pb->min_packet_size = kIoBufferSize;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (av::avformat_write_header(m_format, nullptr) < 0) return false;
    m_headerWritten = true;
    return true;
}

bool AvClipWriter::write(AVFrame* frame) {
    if (!m_headerWritten || frame == nullptr || frame->width != m_encoder->width ||
        frame->height != m_encoder->height || frame->format != AV_PIX_FMT_YUV420P)
        return false;
    // One tick per frame, as the time base is the inverse of the rate.
    frame->pts = m_next++;
    // A decoded frame carries its old picture type; the encoder chooses its own key frames.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (av::avcodec_send_frame(m_encoder, frame) < 0) return false;
    return drain();
}

bool AvClipWriter::drain() {
    for (;;) {
        const int got = av::avcodec_receive_packet(m_encoder, m_packet);
        // EAGAIN means the encoder wants another frame first, EOF that it is empty; neither is a
        // failure.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // Writing the header may change the stream's time base: in milliseconds, frame 3 at 25 fps
        // goes from 3 to 120.
        av::av_packet_rescale_ts(m_packet, m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        const int written = av::av_write_frame(m_format, m_packet);
        av::av_packet_unref(m_packet);
        // Output is buffered, so a failed write may show only while a later packet is handled.
        if (written < 0 || m_format->pb->error < 0) return false;
    }
}

bool AvClipWriter::finish() {
    if (!m_headerWritten) return false;
    bool ok = av::avcodec_send_frame(m_encoder, nullptr) >= 0 && drain();
    // The call stands before "&& ok" so that the trailer is attempted even after a failed drain.
    ok = av::av_write_trailer(m_format) >= 0 && ok;
    av::avio_flush(m_format->pb);
    ok = ok && m_format->pb->error >= 0;
    // Closed here because release() ignores the result of close(); the -1 then keeps release()
    // from closing it twice.
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    release();
    return ok;
}

}  // namespace media
