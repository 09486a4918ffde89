// The clip the playback benchmarks measure: 1920 x 1080 WMV2 at 30 frames per second, a moving, textured
// picture so the encoder produces the key and predicted frames of a real recording, each frame carrying
// its number. Written under a temporary name and renamed when complete.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace bench_clip {

inline constexpr int kClipFrames = 3000;

inline bool WriteClip(const std::string& path) {
    cv::VideoWriter writer(path + ".part.wmv", cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30,
                           cv::Size(1920, 1080));
    if (!writer.isOpened()) return false;
    cv::Mat background(1080, 1920, CV_8UC3);
    cv::randu(background, cv::Scalar::all(0), cv::Scalar::all(60));
    cv::GaussianBlur(background, background, cv::Size(9, 9), 0);
    for (int n = 0; n < kClipFrames; ++n) {
        cv::Mat frame = background.clone();
        cv::circle(frame, {(n * 13) % 1920, 540 + static_cast<int>(300 * std::sin(n / 30.0))}, 160,
                   cv::Scalar(40, 90, 220), -1);
        cv::putText(frame, std::to_string(n), {80, 980}, cv::FONT_HERSHEY_SIMPLEX, 8, cv::Scalar::all(255),
                    16);
        writer.write(frame);
        if (n % 500 == 499) std::printf("  writing the clip: %d/%d frames\n", n + 1, kClipFrames);
    }
    writer.release();
    std::error_code error;
    std::filesystem::rename(path + ".part.wmv", path, error);
    return !error;
}

}  // namespace bench_clip
