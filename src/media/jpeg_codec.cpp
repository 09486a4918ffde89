#include "media/jpeg_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <turbojpeg.h>

namespace media {

namespace {

// What OpenCV's ".jpg" writer has always used, so a still looks the same whichever wrote it: libjpeg's
// defaults (4:2:0, baseline, standard Huffman tables, JFIF) at quality 95 with the accurate integer DCT.
// TurboJPEG on its own would take the fast DCT below quality 96, hence the flag.
constexpr int kQuality = 95;
constexpr int kSubsampling = TJSAMP_420;
constexpr int kEncodeFlags = TJFLAG_ACCURATEDCT;
// Decoding: the accurate inverse DCT and smooth chroma upsampling, as OpenCV's reader decodes; a progressive
// file with an absurd number of scans (which can take minutes to decode) is refused.
constexpr int kDecodeFlags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS;

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

bool SizeAllowed(long long width, long long height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= kMaxJpegPixels;
}

// Takes the buffer TurboJPEG allocated for the compressed bytes and gives it back once copied.
std::vector<unsigned char> TakeJpeg(unsigned char* jpeg, unsigned long size, bool encoded) {
    std::vector<unsigned char> bytes;
    if (encoded && jpeg != nullptr && size > 0) bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    return bytes;
}

// Adobe's CMYK as JPEG files carry it (every ink inverted: 255 is none) to BGR, the way OpenCV's reader
// has always shown such files.
cv::Mat CmykToBgr(const cv::Mat& cmyk) {
    cv::Mat bgr(cmyk.size(), CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y) {
        const unsigned char* in = cmyk.ptr<unsigned char>(y);
        unsigned char* out = bgr.ptr<unsigned char>(y);
        for (int x = 0; x < cmyk.cols; ++x, in += 4, out += 3) {
            const int k = in[3];
            out[0] = static_cast<unsigned char>((in[2] * k + 127) / 255);
            out[1] = static_cast<unsigned char>((in[1] * k + 127) / 255);
            out[2] = static_cast<unsigned char>((in[0] * k + 127) / 255);
        }
    }
    return bgr;
}

}  // namespace

std::vector<unsigned char> EncodeJpeg(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3 || !SizeAllowed(bgr.cols, bgr.rows)) return {};
    const Handle handle(tjInitCompress());
    if (!handle) return {};
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle.get(), bgr.data, bgr.cols, static_cast<int>(bgr.step[0]), bgr.rows,
                               TJPF_BGR, &jpeg, &size, kSubsampling, kQuality, kEncodeFlags);
    return TakeJpeg(jpeg, size, rc == 0);
}

std::vector<unsigned char> EncodeJpegFromYuv420(const YuvPlanes420& p) {
    if (p.y == nullptr || p.u == nullptr || p.v == nullptr || !SizeAllowed(p.width, p.height)) return {};
    const int chromaWidth = tjPlaneWidth(1, p.width, kSubsampling);
    if (p.yStride < p.width || p.uStride < chromaWidth || p.vStride < chromaWidth) return {};
    const Handle handle(tjInitCompress());
    if (!handle) return {};
    const unsigned char* planes[3] = {p.y, p.u, p.v};
    int strides[3] = {p.yStride, p.uStride, p.vStride};
    // The encoder reads the luma plane padded to whole chroma samples (an even width and height); a picture
    // of an odd size has no such row or column, so its luma goes in through a copy with the last row and
    // column repeated.
    const int lumaWidth = tjPlaneWidth(0, p.width, kSubsampling);
    const int lumaHeight = tjPlaneHeight(0, p.height, kSubsampling);
    std::vector<unsigned char> paddedLuma;
    if (lumaWidth != p.width || lumaHeight != p.height) {
        paddedLuma.resize(static_cast<std::size_t>(lumaWidth) * static_cast<std::size_t>(lumaHeight));
        for (int row = 0; row < lumaHeight; ++row) {
            const unsigned char* from = p.y + static_cast<std::ptrdiff_t>(std::min(row, p.height - 1)) * p.yStride;
            unsigned char* to = paddedLuma.data() + static_cast<std::size_t>(row) * lumaWidth;
            std::copy(from, from + p.width, to);
            std::fill(to + p.width, to + lumaWidth, from[p.width - 1]);
        }
        planes[0] = paddedLuma.data();
        strides[0] = lumaWidth;
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompressFromYUVPlanes(handle.get(), planes, p.width, strides, p.height, kSubsampling, &jpeg,
                                           &size, kQuality, kEncodeFlags);
    return TakeJpeg(jpeg, size, rc == 0);
}

cv::Mat DecodeJpeg(const unsigned char* data, std::size_t size, int reduction) {
    if (data == nullptr || size == 0 || (reduction != 1 && reduction != 2 && reduction != 4 && reduction != 8))
        return {};
    const Handle handle(tjInitDecompress());
    if (!handle) return {};
    const auto jpegSize = static_cast<unsigned long>(size);
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), data, jpegSize, &width, &height, &subsampling, &colourSpace) != 0)
        return {};
    if (!SizeAllowed(width, height)) return {};
    const tjscalingfactor factor{1, reduction};
    const int outWidth = TJSCALED(width, factor);
    const int outHeight = TJSCALED(height, factor);
    const bool cmyk = colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;
    cv::Mat pixels(outHeight, outWidth, cmyk ? CV_8UC4 : CV_8UC3);
    const int rc = tjDecompress2(handle.get(), data, jpegSize, pixels.data, outWidth,
                                 static_cast<int>(pixels.step[0]), outHeight, cmyk ? TJPF_CMYK : TJPF_BGR,
                                 kDecodeFlags);
    // A warning is data cut short or damaged after the headers: libjpeg has filled in what was missing and
    // the picture is kept, as OpenCV's reader kept it.
    if (rc != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING) return {};
    return cmyk ? CmykToBgr(pixels) : pixels;
}

cv::Mat DecodeJpeg(const std::vector<unsigned char>& bytes, int reduction) {
    return DecodeJpeg(bytes.data(), bytes.size(), reduction);
}

cv::Mat ReadJpeg(const std::string& path, int reduction) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::vector<unsigned char> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxJpegFileBytes) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) got = 0;  // a read error: nothing trustworthy to decode
            if (n <= 0) break;   // or the file shrank since it was measured: decode what there is
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return DecodeJpeg(bytes, reduction);
}

}  // namespace media
