#include "library/decode.h"

#include <cstdio>
#include <memory>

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

Decoded DecodeStillAt(const std::string& path, int reduction, const std::optional<cv::Size>& size) {
    Decoded d;
    int flag = cv::IMREAD_COLOR;
    if (size) {
        switch (reduction) {
            case 8:
                flag = cv::IMREAD_REDUCED_COLOR_8;
                break;
            case 4:
                flag = cv::IMREAD_REDUCED_COLOR_4;
                break;
            case 2:
                flag = cv::IMREAD_REDUCED_COLOR_2;
                break;
            default:
                break;
        }
    }
    try {
        d.pixels = cv::imread(path, flag);
    } catch (const cv::Exception&) {
        d.pixels.release();
    }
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
