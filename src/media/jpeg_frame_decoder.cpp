#include "media/jpeg_frame_decoder.h"

#include <turbojpeg.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace media {

JpegFrameDecoder::JpegFrameDecoder() : m_handle(tjInitDecompress()) {}

JpegFrameDecoder::~JpegFrameDecoder() {
    if (m_handle != nullptr) tjDestroy(m_handle);
}

bool JpegFrameDecoder::decode(const std::uint8_t* data, std::size_t size, int width, int height,
                              YuvFrame& out) {
    if (m_handle == nullptr || data == nullptr || size == 0 || width <= 0 || height <= 0) return false;
    int jpegWidth = 0, jpegHeight = 0, subsampling = -1, colourSpace = -1;
    if (tjDecompressHeader3(m_handle, data, static_cast<unsigned long>(size), &jpegWidth, &jpegHeight,
                            &subsampling, &colourSpace) != 0)
        return false;
    if (jpegWidth != width || jpegHeight != height || colourSpace != TJCS_YCbCr ||
        (subsampling != TJSAMP_420 && subsampling != TJSAMP_422))
        return false;

    // The three planes one after the other in one buffer, each row as wide as the plane.
    int strides[4] = {0, 0, 0, 0};
    int rows[3] = {0, 0, 0};
    std::size_t bytes = 0;
    for (int plane = 0; plane < 3; ++plane) {
        strides[plane] = tjPlaneWidth(plane, width, subsampling);
        rows[plane] = tjPlaneHeight(plane, height, subsampling);
        if (strides[plane] <= 0 || rows[plane] <= 0) return false;
        bytes += static_cast<std::size_t>(strides[plane]) * static_cast<std::size_t>(rows[plane]);
    }
    // Room past the end for swscale's vector reads.
    m_planes.create(1, static_cast<int>(bytes + 64), CV_8UC1);
    std::uint8_t* planes[4] = {m_planes.data, nullptr, nullptr, nullptr};
    planes[1] = planes[0] + static_cast<std::ptrdiff_t>(strides[0]) * rows[0];
    planes[2] = planes[1] + static_cast<std::ptrdiff_t>(strides[1]) * rows[1];
    // Accurate integer inverse DCT, as for stills. A warning (data cut short or corrupt) fails the picture
    // too: the caller's decoder deals with damaged pictures as it always has.
    if (tjDecompressToYUVPlanes(m_handle, data, static_cast<unsigned long>(size), planes, width, strides,
                                height, 0) != 0)
        return false;
    const std::uint8_t* const from[4] = {planes[0], planes[1], planes[2], nullptr};
    return m_converter.convert(from, strides,
                               subsampling == TJSAMP_422 ? AV_PIX_FMT_YUV422P : AV_PIX_FMT_YUV420P, width,
                               height, true, out);
}

}  // namespace media
