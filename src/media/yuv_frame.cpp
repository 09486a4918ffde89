#include "media/yuv_frame.h"

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "media/av_library.h"
#include "media/jpeg_range_format.h"
#include "media/yuv_range.h"

namespace media {

namespace {

constexpr int kAlignment = 64;
// What swscale's and the codecs' vector code may read past the last row.
constexpr std::size_t kTail = 64;

int Aligned(int bytes) {
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

bool IsRgb(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av::av_pix_fmt_desc_get(format);
    return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

}  // namespace

std::size_t YuvFrame::BufferBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const std::size_t luma = static_cast<std::size_t>(Aligned(width)) * static_cast<std::size_t>(height);
    const std::size_t chroma =
        static_cast<std::size_t>(Aligned((width + 1) / 2)) * static_cast<std::size_t>((height + 1) / 2);
    return luma + 2 * chroma + kTail;
}

YuvFrame::YuvFrame(int width, int height) {
    create(width, height);
}

YuvFrame::YuvFrame(int width, int height, cv::Mat buffer) : m_buffer(std::move(buffer)) {
    m_width = width;
    m_height = height;
    if (width <= 0 || height <= 0 || m_buffer.empty() || !m_buffer.isContinuous() ||
        m_buffer.depth() != CV_8U || m_buffer.total() * m_buffer.elemSize() < BufferBytes(width, height)) {
        release();
        return;
    }
    layOut();
}

void YuvFrame::create(int width, int height) {
    if (width == m_width && height == m_height && !m_buffer.empty()) return;
    release();
    const std::size_t bytes = BufferBytes(width, height);
    if (bytes == 0) return;
    m_buffer.create(1, static_cast<int>(bytes), CV_8UC1);
    m_width = width;
    m_height = height;
    layOut();
}

void YuvFrame::release() {
    m_buffer.release();
    m_width = m_height = 0;
    for (int i = 0; i < 4; ++i) {
        m_data[i] = nullptr;
        m_stride[i] = 0;
    }
}

void YuvFrame::layOut() {
    m_stride[0] = Aligned(m_width);
    m_stride[1] = m_stride[2] = Aligned((m_width + 1) / 2);
    m_stride[3] = 0;
    // cv::Mat's buffers are 64-byte aligned; every plane starts on such a boundary too.
    m_data[0] = m_buffer.data;
    m_data[1] = m_data[0] + static_cast<std::ptrdiff_t>(m_stride[0]) * m_height;
    m_data[2] = m_data[1] + static_cast<std::ptrdiff_t>(m_stride[1]) * ((m_height + 1) / 2);
    m_data[3] = nullptr;
}

bool YuvFrame::soleHolder() const {
    // Read with an atomic add of nothing: other threads drop their references with atomic decrements.
    return m_buffer.u != nullptr && CV_XADD(&m_buffer.u->refcount, 0) == 1;
}

void YuvFrame::copyTo(YuvFrame& other) const {
    if (&other == this) return;
    if (empty()) {
        other.release();
        return;
    }
    other.create(m_width, m_height);
    for (int plane = 0; plane < 3; ++plane) {
        const std::size_t bytes = static_cast<std::size_t>(planeWidth(plane));
        for (int y = 0; y < planeHeight(plane); ++y)
            std::memcpy(other.m_data[plane] + static_cast<std::ptrdiff_t>(y) * other.m_stride[plane],
                        m_data[plane] + static_cast<std::ptrdiff_t>(y) * m_stride[plane], bytes);
    }
}

AvFramePtr YuvFrame::avFrame(int width, int height) const {
    if (empty() || width <= 0 || height <= 0 || width > m_width || height > m_height) return {};
    AvFramePtr frame = NewAvFrame();
    if (!frame) return {};
    // The buffer's reference travels with the AVFrame: freed when libav lets go of the last one.
    auto* held = new (std::nothrow) cv::Mat(m_buffer);
    if (held == nullptr) return {};
    frame->buf[0] = av::av_buffer_create(
        m_buffer.data, static_cast<std::size_t>(m_buffer.total()),
        [](void* opaque, std::uint8_t*) { delete static_cast<cv::Mat*>(opaque); }, held,
        AV_BUFFER_FLAG_READONLY);
    if (frame->buf[0] == nullptr) {
        delete held;
        return {};
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->color_range = AVCOL_RANGE_MPEG;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = m_data[i];
        frame->linesize[i] = m_stride[i];
    }
    return frame;
}

YuvConverter::~YuvConverter() {
    av::sws_freeContext(m_context);
    av::sws_freeContext(m_halveRows);
}

bool YuvConverter::convert(const std::uint8_t* const planes[], const int strides[], int format, int width,
                           int height, bool fullRange, YuvFrame& out) {
    if (width <= 0 || height <= 0 || format < 0) return false;
    const AVPixelFormat source = WithoutJpegRange(static_cast<AVPixelFormat>(format), fullRange);
    out.create(width, height);
    if (out.empty()) return false;
    if (source == AV_PIX_FMT_YUV420P && !fullRange) {
        // Already what the live path carries: the planes as they are.
        std::uint8_t* to[4] = {out.data(0), out.data(1), out.data(2), nullptr};
        int toStrides[4] = {out.stride(0), out.stride(1), out.stride(2), 0};
        const std::uint8_t* from[4] = {planes[0], planes[1], planes[2], nullptr};
        const int fromStrides[4] = {strides[0], strides[1], strides[2], 0};
        av::av_image_copy(to, toStrides, from, fromStrides, AV_PIX_FMT_YUV420P, width, height);
        return true;
    }
    if (fullRange && (source == AV_PIX_FMT_YUV420P || source == AV_PIX_FMT_YUV422P))
        return narrowJpeg(planes, strides, source == AV_PIX_FMT_YUV422P, width, height, out);
    if (!av::sws_isSupportedInput(source)) return false;
    if (m_context == nullptr || source != m_format || width != m_width || height != m_height ||
        fullRange != m_fullRange) {
        av::sws_freeContext(m_context);
        // The ranges are given before the context is set up: swscale chooses a plain copy between equal
        // layouts of equal size when it believes the ranges equal, and would never widen or narrow them.
        // BT.601, as cameras and the recordings' codecs use at these sizes, is swscale's default.
        m_context = av::sws_alloc_context();
        if (m_context == nullptr) return false;
        av::av_opt_set_int(m_context, "srcw", width, 0);
        av::av_opt_set_int(m_context, "srch", height, 0);
        av::av_opt_set_int(m_context, "dstw", width, 0);
        av::av_opt_set_int(m_context, "dsth", height, 0);
        av::av_opt_set_int(m_context, "src_format", source, 0);
        av::av_opt_set_int(m_context, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av::av_opt_set_int(m_context, "sws_flags", SWS_BICUBIC, 0);
        av::av_opt_set_int(m_context, "src_range", !IsRgb(source) && fullRange ? 1 : 0, 0);
        av::av_opt_set_int(m_context, "dst_range", 0, 0);
        if (av::sws_init_context(m_context, nullptr, nullptr) < 0) {
            av::sws_freeContext(m_context);
            m_context = nullptr;
            return false;
        }
        m_format = source;
        m_width = width;
        m_height = height;
        m_fullRange = fullRange;
    }
    return av::sws_scale(m_context, planes, strides, 0, height, out.planes(), out.strides()) == height;
}

bool YuvConverter::narrowJpeg(const std::uint8_t* const planes[], const int strides[], bool rowsPerChroma,
                              int width, int height, YuvFrame& out) {
    NarrowLumaRange(planes[0], strides[0], out.data(0), out.stride(0), width, height);
    const int chromaWidth = out.planeWidth(1), chromaHeight = out.planeHeight(1);
    for (int plane = 1; plane <= 2; ++plane) {
        if (rowsPerChroma) {
            // 4:2:2: every row has its chroma. Narrowed first, so what the filter overshoots at sharp edges
            // stays as the whole conversion kept it; then two rows become one with the filter the whole
            // conversion used (the same as a grey picture's taken to half its height).
            m_rows.create(height, chromaWidth, CV_8UC1);
            NarrowChromaRange(planes[plane], strides[plane], m_rows.data, static_cast<int>(m_rows.step[0]),
                              chromaWidth, height);
            m_halveRows = av::sws_getCachedContext(m_halveRows, chromaWidth, height, AV_PIX_FMT_GRAY8,
                                                   chromaWidth, chromaHeight, AV_PIX_FMT_GRAY8, SWS_BICUBIC,
                                                   nullptr, nullptr, nullptr);
            if (m_halveRows == nullptr) return false;
            const std::uint8_t* const from[4] = {m_rows.data, nullptr, nullptr, nullptr};
            const int fromStrides[4] = {static_cast<int>(m_rows.step[0]), 0, 0, 0};
            std::uint8_t* const to[4] = {out.data(plane), nullptr, nullptr, nullptr};
            const int toStrides[4] = {out.stride(plane), 0, 0, 0};
            if (av::sws_scale(m_halveRows, from, fromStrides, 0, height, to, toStrides) != chromaHeight)
                return false;
        } else {
            NarrowChromaRange(planes[plane], strides[plane], out.data(plane), out.stride(plane), chromaWidth,
                              chromaHeight);
        }
    }
    return true;
}

bool YuvConverter::convert(const AVFrame& frame, YuvFrame& out) {
    return convert(frame.data, frame.linesize, frame.format, frame.width, frame.height,
                   frame.color_range == AVCOL_RANGE_JPEG, out);
}

namespace {

// One BT.601 sample at video range from full-range R, G, B.
std::uint8_t VideoSample(double r, double g, double b, double kr, double kg, double kb, double offset) {
    return static_cast<std::uint8_t>(
        std::clamp(offset + (kr * r + kg * g + kb * b) / 255.0 + 0.5, 0.0, 255.0));
}

// The last column and row of a BGR picture of odd width or height, which swscale's even conversion left out:
// luma of each pixel, chroma of the one or two pixels each sample covers.
void ConvertOddEdges(const cv::Mat& bgr, YuvFrame& out) {
    const int w = bgr.cols, h = bgr.rows;
    const auto luma = [&](int x, int y) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
        out.data(0)[y * out.stride(0) + x] = VideoSample(p[2], p[1], p[0], 65.481, 128.553, 24.966, 16.0);
    };
    const auto chroma = [&](int cx, int cy) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 2 * cy; y < std::min(h, 2 * cy + 2); ++y)
            for (int x = 2 * cx; x < std::min(w, 2 * cx + 2); ++x, ++n) {
                const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
                b += p[0];
                g += p[1];
                r += p[2];
            }
        r /= n;
        g /= n;
        b /= n;
        out.data(1)[cy * out.stride(1) + cx] = VideoSample(r, g, b, -37.797, -74.203, 112.0, 128.0);
        out.data(2)[cy * out.stride(2) + cx] = VideoSample(r, g, b, 112.0, -93.786, -18.214, 128.0);
    };
    if (w % 2 != 0) {
        for (int y = 0; y < h; ++y) luma(w - 1, y);
        for (int cy = 0; cy < (h + 1) / 2; ++cy) chroma(w / 2, cy);
    }
    if (h % 2 != 0) {
        for (int x = 0; x < w; ++x) luma(x, h - 1);
        for (int cx = 0; cx < (w + 1) / 2; ++cx) chroma(cx, h / 2);
    }
}

}  // namespace

bool YuvConverter::convertBgr(const cv::Mat& bgr, YuvFrame& out) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return false;
    const std::uint8_t* const planes[4] = {bgr.data, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
    const int evenWidth = bgr.cols & ~1, evenHeight = bgr.rows & ~1;
    if (evenWidth == bgr.cols && evenHeight == bgr.rows)
        return convert(planes, strides, AV_PIX_FMT_BGR24, bgr.cols, bgr.rows, true, out);
    // An odd size: swscale would convert it with other chroma filters than the even part alone gets, so
    // the even part goes through the conversion the encoder's writer always used (the recording keeps
    // only it) and the odd column or row is converted on its own.
    out.create(bgr.cols, bgr.rows);
    if (out.empty()) return false;
    if (evenWidth > 0 && evenHeight > 0) {
        YuvFrame even(evenWidth, evenHeight);
        if (!convert(planes, strides, AV_PIX_FMT_BGR24, evenWidth, evenHeight, true, even)) return false;
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < even.planeHeight(plane); ++y)
                std::memcpy(out.data(plane) + static_cast<std::ptrdiff_t>(y) * out.stride(plane),
                            even.data(plane) + static_cast<std::ptrdiff_t>(y) * even.stride(plane),
                            static_cast<std::size_t>(even.planeWidth(plane)));
    }
    ConvertOddEdges(bgr, out);
    return true;
}

YuvScaler::~YuvScaler() {
    av::sws_freeContext(m_context);
    av::sws_freeContext(m_toScreen);
}

bool YuvScaler::scale(const YuvFrame& from, YuvFrame& to) {
    if (from.empty() || to.empty()) return false;
    m_context =
        av::sws_getCachedContext(m_context, from.width(), from.height(), AV_PIX_FMT_YUV420P, to.width(),
                                 to.height(), AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
    if (m_context == nullptr) return false;
    return av::sws_scale(m_context, from.planes(), from.strides(), 0, from.height(), to.planes(),
                         to.strides()) == to.height();
}

bool YuvScaler::scaleToBgra(const YuvFrame& from, cv::Mat& bgra) {
    if (from.empty() || bgra.empty() || bgra.type() != CV_8UC4) return false;
    // The planes are brought to the size first and then converted as they are: scaling three planes of one
    // byte a sample and converting at the size takes less than half of what scaling into the four-byte
    // pixels in one pass takes, whose output stage is not vectorised.
    const YuvFrame* atSize = &from;
    if (from.width() != bgra.cols || from.height() != bgra.rows) {
        m_scaled.create(bgra.cols, bgra.rows);
        if (m_scaled.empty() || !scale(from, m_scaled)) return false;
        atSize = &m_scaled;
    }
    m_toScreen = av::sws_getCachedContext(m_toScreen, bgra.cols, bgra.rows, AV_PIX_FMT_YUV420P, bgra.cols,
                                          bgra.rows, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    if (m_toScreen == nullptr) return false;
    std::uint8_t* const out[4] = {bgra.data, nullptr, nullptr, nullptr};
    const int outStrides[4] = {static_cast<int>(bgra.step[0]), 0, 0, 0};
    return av::sws_scale(m_toScreen, atSize->planes(), atSize->strides(), 0, bgra.rows, out, outStrides) ==
           bgra.rows;
}

bool YuvToBgr(const YuvFrame& frame, cv::Mat& bgr) {
    if (frame.empty()) return false;
    SwsContext* context =
        av::sws_getContext(frame.width(), frame.height(), AV_PIX_FMT_YUV420P, frame.width(), frame.height(),
                           AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (context == nullptr) return false;
    // swscale's vector code writes whole groups of eight pixels: into padded rows first.
    const int width = frame.width(), height = frame.height();
    cv::Mat padded(height + 1, (width + 15) / 16 * 16, CV_8UC3);
    std::uint8_t* const out[4] = {padded.data, nullptr, nullptr, nullptr};
    const int outStrides[4] = {static_cast<int>(padded.step[0]), 0, 0, 0};
    const bool converted =
        av::sws_scale(context, frame.planes(), frame.strides(), 0, height, out, outStrides) == height;
    av::sws_freeContext(context);
    if (converted) padded(cv::Rect(0, 0, width, height)).copyTo(bgr);
    return converted;
}

}  // namespace media
