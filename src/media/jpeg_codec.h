#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace media {

// Stills in and out of JPEG with libjpeg-turbo's TurboJPEG interface. Plain C++, no Qt; every function is
// safe to call from any thread at once (each call has its own TurboJPEG instance).

// JPEG bytes of an 8-bit BGR picture (CV_8UC3, any row step) exactly as stills have always been written:
// quality 95, 4:2:0 chroma, baseline with the standard Huffman tables, accurate integer DCT, a JFIF header.
// Empty when the picture is empty, not 8-bit BGR, or the encoder fails.
std::vector<unsigned char> EncodeJpeg(const cv::Mat& bgr);

// Three planes of a 4:2:0 picture: luma `width` x `height`, each chroma plane half of that rounded up. Samples
// are full-range BT.601 as JPEG keeps them (0..255 luma, 128 for no colour); a camera's video-range YUV must
// be widened before it is given here. Strides are in bytes and at least the plane's width.
struct YuvPlanes420 {
    const unsigned char* y = nullptr;
    const unsigned char* u = nullptr;  // Cb
    const unsigned char* v = nullptr;  // Cr
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int width = 0;
    int height = 0;
};

// JPEG bytes of a 4:2:0 picture, with the same settings as EncodeJpeg; the planes go into the encoder as
// they are, so a frame captured in YUV is never converted to BGR and back. Empty on a bad argument or an
// encoder failure.
std::vector<unsigned char> EncodeJpegFromYuv420(const YuvPlanes420& planes);

// The largest picture a still may be: far above any camera's, far below what would exhaust memory. A file
// claiming more is refused before anything is allocated for it.
inline constexpr long long kMaxJpegPixels = 1LL << 26;  // 8192 x 8192
// The largest file read whole into memory for decoding.
inline constexpr long long kMaxJpegFileBytes = 1LL << 28;

// A JPEG decoded to 8-bit BGR at 1/reduction of its size in each direction (1, 2, 4 or 8; the size rounded up,
// as OpenCV's reduced reads give it), scaled inside the inverse DCT. Greyscale and CMYK files come out as BGR
// too. Data cut short after the headers decodes with what is missing filled in, as it always has; anything
// the decoder cannot make a picture of (no JPEG, headers cut short, corrupt tables, a size above
// kMaxJpegPixels, too many progressive scans) gives an empty Mat. Never throws.
cv::Mat DecodeJpeg(const unsigned char* data, std::size_t size, int reduction = 1);
cv::Mat DecodeJpeg(const std::vector<unsigned char>& bytes, int reduction = 1);

// The file at `path` (read whole, at most kMaxJpegFileBytes) decoded as by DecodeJpeg. Empty when it cannot be
// read or decoded.
cv::Mat ReadJpeg(const std::string& path, int reduction = 1);

}  // namespace media
