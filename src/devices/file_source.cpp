#include "devices/file_source.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/frame.h>
}

namespace devices {

FileSource::FileSource(const std::string& path) : m_path(path), m_picture(media::NewAvFrame()) {
    if (!m_picture || !m_clip.open(path) || !m_clip.read(m_picture.get())) {
        m_clip.close();
        return;
    }
    m_opened = true;
    m_firstPending = true;
    m_size = {m_picture->width, m_picture->height};
    const double fileFps = m_clip.fps();
    // Containers without a usable rate report 0 or absurd values; play those at the usual 30.
    if (fileFps >= 1.0 && fileFps <= 240.0) m_fps = fileFps;
    m_pacer = FramePacer(m_fps);
    if (m_clip.codecId() == AV_CODEC_ID_MJPEG) m_packet = media::NewAvPacket();
    m_jpeg = m_packet != nullptr;
}

bool FileSource::isOpened() const {
    return m_opened;
}

bool FileSource::read(media::YuvFrame& frame) {
    if (!m_opened) return false;
    m_pacer.wait();
    if (m_firstPending) {
        m_firstPending = false;
    } else if (m_jpeg && readJpeg(frame)) {
        return true;
    } else if (m_jpeg || !m_clip.read(m_picture.get())) {
        // End of the file (or a broken frame at its end): start again from the first frame. The file is
        // opened anew rather than sought back: that reaches the first frame in every container.
        if (!m_clip.open(m_path) || !m_clip.read(m_picture.get())) return false;
    }
    return m_yuv.convert(*m_picture, frame);
}

bool FileSource::readJpeg(media::YuvFrame& frame) {
    // A picture libjpeg-turbo does not take is decoded by libavcodec; one neither can decode is passed
    // over, as reading decoded frames passes over packets the decoder refuses.
    constexpr int kMaxBadPackets = 64;
    for (int bad = 0; bad <= kMaxBadPackets && m_clip.readPacket(m_packet.get()); ++bad) {
        if (m_jpegDecoder.decode(m_packet->data, static_cast<std::size_t>(m_packet->size), m_size.width,
                                 m_size.height, frame))
            return true;
        if (m_clip.decodePacket(m_packet.get(), m_picture.get()) && m_yuv.convert(*m_picture, frame))
            return true;
    }
    return false;
}

void FileSource::release() {
    m_clip.close();
    m_opened = false;
}

cv::Size FileSource::size() const {
    return m_size;
}

double FileSource::fps() const {
    return m_fps;
}

}  // namespace devices
