#include "library/decode.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "library/fit.h"
#include "media/av_clip_reader.h"
#include "media/av_frame_ptr.h"
#include "media/bgr_picture.h"
#include "media/jpeg_codec.h"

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

// The whole file in memory: libjpeg's fast Huffman decoder wants a few kilobytes of input at hand, so from a
// 4 KB file buffer it falls back to the slow one for most of every refill; from memory it rarely does.
std::vector<unsigned char> ReadWhole(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return {};
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > (off_t{1} << 30))
        return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    return bytes;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back into
// DecodeJpegInto. Warnings (a truncated file, say) are not printed; the decoder carries on as it can.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Decodes the JPEG in `bytes` at 1/reduction into `out` (`expected` 32-bit pixels, `step` bytes a row). Only
// plain data lives in this frame, so the jump back from a fatal error passes no destructor.
//
// libjpeg scales by 1/2, 1/4 or 1/8 inside the inverse DCT and writes B, G, R, X straight into the cell
// picture's layout. The fast integer inverse DCT and plain (not smoothed) chroma upsampling are at most a
// few levels apart from the exact decode, which no cell of this size can show, and measurably cheaper.
bool DecodeJpegInto(jpeg_decompress_struct& info, JpegError& error, const std::vector<unsigned char>& bytes,
                    int reduction, cv::Size expected, unsigned char* out, std::size_t step) {
    if (setjmp(error.jump) != 0) return false;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(reduction);
    info.out_color_space = JCS_EXT_BGRX;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    if (!jpeg_start_decompress(&info)) return false;
    // A file that changed since its header was read decodes to another size: not into these pixels.
    if (static_cast<int>(info.output_width) != expected.width ||
        static_cast<int>(info.output_height) != expected.height || info.output_components != 4)
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out + static_cast<std::size_t>(info.output_scanline) * step;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

// A JPEG of known size at 1/reduction, as 32-bit pixels. Only for reductions that divide the size exactly:
// there libjpeg's own size is the requested one. Empty when libjpeg cannot decode the file (a CMYK JPEG,
// say, which it does not turn into BGR).
cv::Mat DecodeJpegReduced(const std::string& path, int reduction, cv::Size size) {
    const std::vector<unsigned char> bytes = ReadWhole(path);
    if (bytes.empty()) return {};
    cv::Mat pixels(size.height / reduction, size.width / reduction, CV_8UC4);
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    jpeg_create_decompress(&info);
    const bool ok = DecodeJpegInto(info, error, bytes, reduction, pixels.size(), pixels.data, pixels.step[0]);
    jpeg_destroy_decompress(&info);
    return ok ? pixels : cv::Mat();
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
    // Sizes the reduction does not divide and JPEGs the cell decoder refuses (CMYK): the still decoder, to
    // BGR, reduced where the size is known.
    if (!size) reduction = 1;
    d.pixels = media::ReadJpeg(path, reduction);
    if (d.pixels.empty()) return d;
    d.size = reduction != 1 ? *size : d.pixels.size();
    return d;
}

Decoded DecodeStill(const std::string& path, cv::Size target) {
    const auto size = JpegSize(path);
    return DecodeStillAt(path, StillReduction(size, target), size);
}

Decoded FirstFrame(const std::string& path, int* frameCount) {
    Decoded d;
    if (frameCount) *frameCount = 0;
    media::AvClipReader clip;
    if (!clip.open(path)) return d;
    if (frameCount) *frameCount = clip.frameCount();
    const media::AvFramePtr picture = media::NewAvFrame();
    cv::Mat frame;
    media::BgrConverter bgr;
    if (!picture || !clip.read(picture.get()) || !bgr.convert(*picture, frame)) return d;
    d.pixels = frame;
    d.size = frame.size();
    return d;
}

}  // namespace library
