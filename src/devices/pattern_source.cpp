#include "devices/pattern_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

namespace devices {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Smooth noise: random values on a coarse grid scaled up with cubic interpolation.
cv::Mat SmoothNoise(cv::RNG& rng, cv::Size size, int cell) {
    cv::Mat coarse(std::max(2, size.height / cell), std::max(2, size.width / cell), CV_32F);
    rng.fill(coarse, cv::RNG::UNIFORM, 0.0, 1.0);
    cv::Mat fine;
    cv::resize(coarse, fine, size, 0, 0, cv::INTER_CUBIC);
    return fine;
}

}  // namespace

cv::Size PatternSource::DeliveredSize(int width, int height) {
    // A frame of 9999 x 9999 would take seconds to draw and to encode: the examination would stand still.
    if (width > kMaxWidth || height > kMaxHeight) return {640, 480};
    return {std::max(width, 16), std::max(height, 16)};
}

PatternSource::PatternSource(int width, int height, int fps)
    : m_size(DeliveredSize(width, height)),
      m_fps(fps >= 1 ? fps : 1),
      m_margin(std::max(4, std::min(m_size.width, m_size.height) / 8)),
      m_pacer(m_fps) {
    cv::RNG rng(20240615);
    const cv::Size textureSize(m_size.width + 2 * m_margin, m_size.height + 2 * m_margin);
    const int base = std::max(4, std::min(m_size.width, m_size.height) / 6);
    cv::Mat v = SmoothNoise(rng, textureSize, base) * 0.6 +
                SmoothNoise(rng, textureSize, std::max(2, base / 5)) * 0.4;

    // Mucosa colours: pink to red, brighter where the noise is high (B G R).
    std::vector<cv::Mat> channels(3);
    v.convertTo(channels[0], CV_8U, 70.0, 50.0);
    v.convertTo(channels[1], CV_8U, 90.0, 55.0);
    v.convertTo(channels[2], CV_8U, 90.0, 150.0);
    cv::merge(channels, m_texture);

    // Vessels: a few dark red meandering lines.
    const int thickness = std::max(1, m_size.height / 240);
    for (int vessel = 0; vessel < 9; ++vessel) {
        std::vector<cv::Point> line;
        cv::Point2d p(rng.uniform(0, textureSize.width), rng.uniform(0, textureSize.height));
        double angle = rng.uniform(0.0, kTwoPi);
        const double step = std::max(2, m_size.width / 60);
        for (int i = 0; i < 40; ++i) {
            line.emplace_back(cvRound(p.x), cvRound(p.y));
            angle += rng.uniform(-0.5, 0.5);
            p += cv::Point2d(std::cos(angle), std::sin(angle)) * step;
        }
        cv::polylines(m_texture, line, false, cv::Scalar(40, 30, 120), thickness + vessel % 2, cv::LINE_AA);
    }

    m_field = cv::Mat::zeros(m_size, CV_8U);
    const int radius = std::min(m_size.width, m_size.height) * 46 / 100;
    cv::circle(m_field, cv::Point(m_size.width / 2, m_size.height / 2), radius, cv::Scalar(255), cv::FILLED,
               cv::LINE_AA);
}

void PatternSource::render(std::int64_t n, cv::Mat& frame) const {
    const double t = static_cast<double>(n) / m_fps;
    frame.create(m_size, CV_8UC3);
    frame.setTo(cv::Scalar(12, 10, 10));

    // The scope drifts slowly over the tissue.
    const int dx = m_margin + cvRound(m_margin * 0.9 * std::sin(t * kTwoPi / 7.0));
    const int dy = m_margin + cvRound(m_margin * 0.9 * std::sin(t * kTwoPi / 5.0 + 1.0));
    m_texture(cv::Rect(cv::Point(dx, dy), m_size)).copyTo(frame, m_field);

    // A lesion circling in the field, with the light's reflection on it.
    const cv::Point centre(m_size.width / 2, m_size.height / 2);
    const int fieldRadius = std::min(m_size.width, m_size.height) * 46 / 100;
    const int orbit = fieldRadius / 2;
    const cv::Point lesion(centre.x + cvRound(orbit * std::cos(t * kTwoPi / 4.0)),
                           centre.y + cvRound(orbit * std::sin(t * kTwoPi / 4.0)));
    const int size = std::max(3, fieldRadius / 6);
    cv::circle(frame, lesion, size, cv::Scalar(90, 120, 225), cv::FILLED, cv::LINE_AA);
    cv::circle(frame, lesion + cv::Point(-size / 3, -size / 3), std::max(1, size / 4),
               cv::Scalar(235, 245, 250), cv::FILLED, cv::LINE_AA);

    const double scale = std::max(0.4, m_size.height / 1000.0);
    cv::putText(frame, std::to_string(n), cv::Point(4, m_size.height - 6), cv::FONT_HERSHEY_SIMPLEX, scale,
                cv::Scalar(160, 160, 160), 1, cv::LINE_AA);
}

bool PatternSource::read(media::YuvFrame& frame) {
    m_pacer.wait();
    if (m_picture.empty()) {
        const int step = (m_size.width * 3 + 63) / 64 * 64;
        m_pictureBuffer.create(m_size.height + 1, step, CV_8UC1);
        m_picture = cv::Mat(m_size, CV_8UC3, m_pictureBuffer.data, static_cast<std::size_t>(step));
    }
    render(m_next++, m_picture);  // drawn in place: the picture has the size and type already
    return m_yuv.convertBgr(m_picture, frame);
}

}  // namespace devices
