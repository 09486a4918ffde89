/*
 * Turns camera packets into yuv420p frames along one of two routes, which open() picks from the
 * stream's codec. Raw video sets m_rawFormat and leaves m_decoder null, so toYuv() reads the
 * packet's bytes in place; other codecs get a libavcodec decoder. Until open() has picked a route,
 * toYuv() returns false.
 */
#include "devices/camera_pictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

#include "media/av_library.h"

namespace devices {

CameraPictures::~CameraPictures() {
    close();
}

// Freeing the context also nulls the pointer and accepts null, so this may run repeatedly, as it
// does from open() and the destructor.
void CameraPictures::close() {
    av::avcodec_free_context(&m_decoder);
    m_picture.reset();
    m_rawFormat = -1;
    m_jpeg = false;
}

bool CameraPictures::open(const AVCodecParameters& stream) {
    close();
    m_width = stream.width;
    m_height = stream.height;
    if (stream.codec_id == AV_CODEC_ID_RAWVIDEO) {
        if (stream.format < 0 || m_width <= 0 || m_height <= 0) return false;
        m_rawFormat = stream.format;
        return true;
    }
    const AVCodec* codec = av::avcodec_find_decoder(stream.codec_id);
    if (codec == nullptr) return false;
    m_decoder = av::avcodec_alloc_context3(codec);
    m_picture = media::NewAvFrame();
    if (m_decoder == nullptr || !m_picture) return false;
    if (av::avcodec_parameters_to_context(m_decoder, &stream) < 0) return false;
    // One packet in, its picture out at once: no frame threads holding pictures back.
    m_decoder->thread_count = 1;
    m_decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (av::avcodec_open2(m_decoder, codec, nullptr) < 0) {
        av::avcodec_free_context(&m_decoder);
        return false;
    }
    m_jpeg = stream.codec_id == AV_CODEC_ID_MJPEG;
    return true;
}

bool CameraPictures::toYuv(const AVPacket& packet, media::YuvFrame& frame) {
    if (m_rawFormat >= 0) {
        const auto format = static_cast<AVPixelFormat>(m_rawFormat);
        // Alignment 1 means rows without padding: 640x480 in YUYV needs 640 * 2 * 480 = 614400
        // bytes, and a shorter packet is refused before any plane is read.
        const int size = av::av_image_get_buffer_size(format, m_width, m_height, 1);
        if (size <= 0 || packet.size < size) return false;
        std::uint8_t* planes[4];
        int strides[4];
        // Only points the planes into packet.data, so the packet must stay alive until convert()
        // returns.
        if (av::av_image_fill_arrays(planes, strides, packet.data, format, m_width, m_height, 1) < 0)
            return false;
        return m_yuv.convert(planes, strides, m_rawFormat, m_width, m_height, false, frame);
    }
    if (m_decoder == nullptr || packet.size <= 0) return false;
    if (m_jpeg &&
        m_jpegDecoder.decode(packet.data, static_cast<std::size_t>(packet.size), m_width, m_height, frame))
        return true;
    if (av::avcodec_send_packet(m_decoder, &packet) < 0) return false;
    // Asked once per packet: a decoder still wanting more input fails here, and the packet counts
    // as having no picture.
    if (av::avcodec_receive_frame(m_decoder, m_picture.get()) < 0) return false;
    const bool converted = m_yuv.convert(*m_picture, frame);
    av::av_frame_unref(m_picture.get());
    return converted;
}

}  // namespace devices
