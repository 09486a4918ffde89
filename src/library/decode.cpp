#include "library/decode.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "library/fit.h"

namespace library {

std::optional<cv::Size> JpegSize(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return std::nullopt;
    unsigned char b[8];
    if (std::fread(b, 1, 2, f.get()) != 2 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    // Walk the marker segments up to the frame header; each segment carries its own length after the marker.
    for (int guard = 0; guard < 1000; ++guard) {
        int c = std::fgetc(f.get());
        while (c == 0xFF) c = std::fgetc(f.get());  // fill bytes before a marker
        if (c == EOF) return std::nullopt;
        const int marker = c;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (std::fread(b, 1, 2, f.get()) != 2) return std::nullopt;
        const int length = (b[0] << 8) | b[1];
        if (length < 2) return std::nullopt;
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (std::fread(b, 1, 5, f.get()) != 5) return std::nullopt;
            const int h = (b[1] << 8) | b[2];
            const int w = (b[3] << 8) | b[4];
            if (w <= 0 || h <= 0) return std::nullopt;
            return cv::Size(w, h);
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt;  // end of image or scan before any frame header
        if (std::fseek(f.get(), length - 2, SEEK_CUR) != 0) return std::nullopt;
    }
    return std::nullopt;
}

int StillReduction(const std::optional<cv::Size>& size, cv::Size target) {
    // A JPEG decodes at 1/2, 1/4 or 1/8 of its size for little more than the cost of reading it; a
    // thumbnail never needs the full 1920 x 1080.
    if (!size) return 1;
    return ReductionFor(size->width, size->height, target.width, target.height);
}

namespace {

// Below 50 the JPEG reader takes libjpeg's fast integer inverse DCT and plain (not smoothed) chroma
// upsampling: at most a few levels apart from the exact decode, which no cell of this size can show, and
// measurably cheaper. Set a size the decoder reaches by itself, so the reader never rescales (it would
// rescale by nearest pixel at this setting).
constexpr int kDisplayQuality = 49;

// The whole file in memory: libjpeg's fast Huffman decoder wants a few kilobytes of input at hand, so from a
// 4 KB file buffer it falls back to the slow one for most of every refill; from memory it rarely does.
QByteArray ReadWhole(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return {};
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > (qsizetype{1} << 30))
        return {};
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    const std::size_t got = std::fread(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), f.get());
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

// A JPEG of known size through Qt's JPEG reader, which lets libjpeg scale by 1/2, 1/4 or 1/8 inside the
// inverse DCT and writes 32-bit pixels directly. Only for reductions that divide the size exactly: there
// the reader's own size is the requested one. Empty when the reader cannot decode the file.
cv::Mat DecodeJpegReduced(const std::string& path, int reduction, cv::Size size) {
    const QByteArray bytes = ReadWhole(path);
    if (bytes.isEmpty()) return {};
    QBuffer device;
    device.setData(bytes);
    if (!device.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&device, "jpeg");
    reader.setAutoTransform(false);  // the program's own stills carry no orientation; shown as stored
    reader.setQuality(kDisplayQuality);
    const cv::Size out(size.width / reduction, size.height / reduction);
    if (reduction > 1) reader.setScaledSize(QSize(out.width, out.height));
    // Decode into the pixels' own memory: the reader keeps an image of the right size and format.
    cv::Mat pixels(out, CV_8UC4);
    QImage image(pixels.data, pixels.cols, pixels.rows, static_cast<qsizetype>(pixels.step),
                 QImage::Format_RGB32);
    if (!reader.read(&image) || image.isNull()) return {};
    if (image.constBits() == pixels.data) return pixels;
    // A grey-scale still, or a file whose size differs from its header: convert or copy what came out.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    const cv::Mat wrapped(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                          static_cast<std::size_t>(image.bytesPerLine()));
    return wrapped.clone();
}

cv::Mat DecodeWithOpenCv(const std::string& path, int flag) {
    try {
        return cv::imread(path, flag);
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace

Decoded DecodeStillAt(const std::string& path, int reduction, const std::optional<cv::Size>& size) {
    Decoded d;
    if (reduction != 2 && reduction != 4 && reduction != 8) reduction = 1;
    if (size && size->width % reduction == 0 && size->height % reduction == 0) {
        d.pixels = DecodeJpegReduced(path, reduction, *size);
        if (!d.pixels.empty()) {
            d.size = *size;
            return d;
        }
    }
    // Sizes the reduction does not divide, JPEGs Qt's reader refuses, and pictures in other formats under a
    // ".jpg" name: OpenCV's decoder, reduced where the size is known.
    int flag = cv::IMREAD_COLOR;
    if (size && reduction == 8) flag = cv::IMREAD_REDUCED_COLOR_8;
    if (size && reduction == 4) flag = cv::IMREAD_REDUCED_COLOR_4;
    if (size && reduction == 2) flag = cv::IMREAD_REDUCED_COLOR_2;
    d.pixels = DecodeWithOpenCv(path, flag);
    if (d.pixels.empty()) return d;
    d.size = size && flag != cv::IMREAD_COLOR ? *size : d.pixels.size();
    return d;
}

Decoded DecodeStill(const std::string& path, cv::Size target) {
    const auto size = JpegSize(path);
    return DecodeStillAt(path, StillReduction(size, target), size);
}

Decoded FirstFrame(const std::string& path, int* frameCount) {
    Decoded d;
    if (frameCount) *frameCount = 0;
    // A missing file would send the capture through every back end, the image-sequence one included.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        return d;
    try {
        cv::VideoCapture clip(path, cv::CAP_ANY);
        if (!clip.isOpened()) return d;
        if (frameCount) *frameCount = static_cast<int>(clip.get(cv::CAP_PROP_FRAME_COUNT));
        clip.set(cv::CAP_PROP_POS_FRAMES, 0);
        cv::Mat frame;
        if (!clip.read(frame) || frame.empty()) return d;
        d.pixels = frame;
        d.size = frame.size();
    } catch (const cv::Exception&) {
        d.pixels.release();
    }
    return d;
}

}  // namespace library
