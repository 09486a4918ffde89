#include "library/scaled_picture.h"

#include <opencv2/imgproc.hpp>

namespace library {

QImage Scaled(const cv::Mat& pixels, int w, int h, int shrink) {
    if (w <= 0 || h <= 0 || pixels.empty()) return {};
    cv::Mat src = pixels;
    if (pixels.channels() == 1) cv::cvtColor(pixels, src, cv::COLOR_GRAY2BGR);
    if (shrink > 1) {
        const cv::Size coarse((src.cols + shrink - 1) / shrink, (src.rows + shrink - 1) / shrink);
        if (coarse.width >= w && coarse.height >= h) {
            // Reductions are powers of two: halving step by step takes OpenCV's fast 2 x 2 averaging, several
            // times cheaper than one area resize by 4 or 8, and ends on the same pixels within a level.
            for (int left = shrink; left > 1; left /= 2) {
                cv::Mat averaged;
                const bool halve = left % 2 == 0;
                const cv::Size next = halve ? cv::Size((src.cols + 1) / 2, (src.rows + 1) / 2) : coarse;
                cv::resize(src, averaged, next, 0, 0, cv::INTER_AREA);
                src = averaged;
                if (!halve) break;
            }
        }
    }
    QImage image(w, h, QImage::Format_RGB32);
    cv::Mat wrapped(h, w, CV_8UC4, image.bits(), static_cast<std::size_t>(image.bytesPerLine()));
    // Area averaging where the picture shrinks to half or less (no aliasing in thumbnails); bilinear
    // otherwise, which is as smooth there and several times cheaper at odd ratios.
    const bool halving = 2 * w <= src.cols && 2 * h <= src.rows;
    const int interpolation = halving ? cv::INTER_AREA : cv::INTER_LINEAR;
    if (src.channels() == 4) {
        cv::resize(src, wrapped, cv::Size(w, h), 0, 0, interpolation);  // little-endian RGB32 is B, G, R, X
    } else {
        cv::Mat out;
        cv::resize(src, out, cv::Size(w, h), 0, 0, interpolation);
        cv::cvtColor(out, wrapped, cv::COLOR_BGR2BGRA);
    }
    return image;
}

}  // namespace library
