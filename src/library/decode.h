// Decoding captures for display: stills at the smallest size that fills the target, first frames of clips.
#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace library {

// Width and height from a JPEG's frame header, without decoding; nullopt when the file is no readable JPEG.
std::optional<cv::Size> JpegSize(const std::string& path);

struct Decoded {
    // 8-bit BGRX (the fourth byte 255, the layout of a 32-bit cell picture, so scaling writes straight into
    // a cell picture) for JPEG stills; 8-bit BGR for stills the cell decoder leaves to the still decoder
    // (CMYK, sizes the reduction does not divide) and first frames of clips. May be smaller
    // than `size` when decoded reduced.
    cv::Mat pixels;
    cv::Size size;  // the picture's true size, used for fitting
};

// Decodes a still so that it still covers target (w x h); empty pixels when it cannot be decoded.
Decoded DecodeStill(const std::string& path, cv::Size target);

// The reduction DecodeStill uses for a picture of the given size (nullopt: size unknown) and a target.
int StillReduction(const std::optional<cv::Size>& size, cv::Size target);

// Decodes a still at 1/reduction of its size (1, 2, 4 or 8); `size` is its size from the JPEG header, when
// known. Empty pixels when it cannot be decoded.
Decoded DecodeStillAt(const std::string& path, int reduction, const std::optional<cv::Size>& size);

// The first frame of a clip and its frame count; empty pixels when the clip cannot be opened or has no frame.
Decoded FirstFrame(const std::string& path, int* frameCount);

}  // namespace library
