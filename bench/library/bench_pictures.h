// Pictures and statistics shared by the library benchmarks.
#pragma once

#include <algorithm>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace bench {

// A picture like an endoscope's still: a round bright field of shaded tissue with fine vessels and mild
// sensor noise, in a black surround. Its JPEG has the size and decoding cost of a real capture (a flat colour
// would decode unrealistically fast, pure noise unrealistically slowly).
inline cv::Mat ExaminationLikePicture(int seed) {
    cv::Mat tissue(1080, 1920, CV_8UC3);
    for (int y = 0; y < tissue.rows; ++y)
        for (int x = 0; x < tissue.cols; ++x)
            tissue.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(70 + x / 24), static_cast<uchar>(80 + y / 12),
                          static_cast<uchar>(170 + (x / 3 + y / 5 + seed * 37) % 80));
    cv::RNG rng(static_cast<uint64_t>(seed) + 1);
    for (int v = 0; v < 40; ++v) {  // vessels
        std::vector<cv::Point> pts;
        cv::Point p(rng.uniform(300, 1620), rng.uniform(100, 980));
        for (int k = 0; k < 12; ++k) {
            pts.push_back(p);
            p += cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60));
        }
        cv::polylines(tissue, pts, false, cv::Scalar(40, 40, rng.uniform(120, 200)), rng.uniform(1, 4),
                      cv::LINE_AA);
    }
    cv::Mat noise(1080, 1920, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::Mat noisy;
    cv::add(tissue, noise, noisy, cv::noArray(), CV_8UC3);
    cv::GaussianBlur(noisy, noisy, cv::Size(0, 0), 0.8);
    cv::Mat mask = cv::Mat::zeros(1080, 1920, CV_8UC1);
    cv::circle(mask, cv::Point(960, 540), 520, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    cv::Mat out = cv::Mat::zeros(1080, 1920, CV_8UC3);
    noisy.copyTo(out, mask);
    return out;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
