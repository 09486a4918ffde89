#include "devices/pattern_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <opencv2/imgproc.hpp>

namespace devices {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The picture's flat colours (B G R).
const cv::Scalar kSurround(12, 10, 10);
const cv::Scalar kLesion(90, 120, 225);
const cv::Scalar kHighlight(235, 245, 250);
const cv::Scalar kText(160, 160, 160);

// Smooth noise: random values on a coarse grid scaled up with cubic interpolation.
cv::Mat SmoothNoise(cv::RNG& rng, cv::Size size, int cell) {
    cv::Mat coarse(std::max(2, size.height / cell), std::max(2, size.width / cell), CV_32F);
    rng.fill(coarse, cv::RNG::UNIFORM, 0.0, 1.0);
    cv::Mat fine;
    cv::resize(coarse, fine, size, 0, 0, cv::INTER_CUBIC);
    return fine;
}

// The flat colour `bgr` as the conversion to yuv420p gives it (Y, U, V).
cv::Vec3b YuvOf(const cv::Scalar& bgr) {
    // Rows with room for the conversion to read past their ends.
    cv::Mat rows(9, 16 * 3 + 64, CV_8UC1);
    cv::Mat patch(8, 16, CV_8UC3, rows.data, rows.step[0]);
    patch.setTo(bgr);
    media::YuvConverter converter;
    media::YuvFrame yuv;
    if (!converter.convertBgr(patch, yuv)) return {16, 128, 128};
    return {yuv.data(0)[4 * yuv.stride(0) + 8], yuv.data(1)[2 * yuv.stride(1) + 4],
            yuv.data(2)[2 * yuv.stride(2) + 4]};
}

// The lesion circling in the field at time t, and the light's reflection on it.
struct Lesion {
    cv::Point centre;
    int radius;
    cv::Point highlight;
    int highlightRadius;
};

Lesion LesionAt(cv::Size size, double t) {
    const cv::Point centre(size.width / 2, size.height / 2);
    const int fieldRadius = std::min(size.width, size.height) * 46 / 100;
    const int orbit = fieldRadius / 2;
    const cv::Point lesion(centre.x + cvRound(orbit * std::cos(t * kTwoPi / 4.0)),
                           centre.y + cvRound(orbit * std::sin(t * kTwoPi / 4.0)));
    const int radius = std::max(3, fieldRadius / 6);
    return {lesion, radius, lesion + cv::Point(-radius / 3, -radius / 3), std::max(1, radius / 4)};
}

// The frame number at the bottom left.
void DrawFrameNumber(cv::Mat& picture, std::int64_t n, cv::Size size, const cv::Scalar& colour) {
    const double scale = std::max(0.4, size.height / 1000.0);
    cv::putText(picture, std::to_string(n), cv::Point(4, size.height - 6), cv::FONT_HERSHEY_SIMPLEX, scale,
                colour, 1, cv::LINE_AA);
}

// A smoothed filled circle on a chroma plane: a frame position p lies at (p - 0.5) / 2 there. Drawn with two
// fractional bits.
void ChromaCircle(cv::Mat& plane, cv::Point centre, int radius, std::uint8_t value) {
    cv::circle(plane, cv::Point(2 * centre.x - 1, 2 * centre.y - 1), 2 * radius, cv::Scalar(value),
               cv::FILLED, cv::LINE_AA, 2);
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

    // The texture in yuv420p, from rows with room for the conversion to read past their ends.
    const int step = (textureSize.width * 3 + 63) / 64 * 64;
    cv::Mat rows(textureSize.height + 1, step, CV_8UC1);
    cv::Mat texture(textureSize, CV_8UC3, rows.data, static_cast<std::size_t>(step));
    m_texture.copyTo(texture);
    media::YuvConverter converter;
    for (int parity = 0; parity < 4; ++parity) {
        const int px = parity % 2, py = parity / 2;
        // To the texture's last pixel: a frame of odd size needs the chroma of its last column or row,
        // which covers one pixel only.
        const cv::Rect part(px, py, textureSize.width - px, textureSize.height - py);
        media::YuvFrame yuv;
        if (!converter.convertBgr(texture(part), yuv)) continue;
        const auto plane = [&](int i) {
            return cv::Mat(yuv.planeHeight(i), yuv.planeWidth(i), CV_8UC1, yuv.data(i),
                           static_cast<std::size_t>(yuv.stride(i)))
                .clone();
        };
        if (parity == 0) m_textureY = plane(0);
        m_textureU[parity] = plane(1);
        m_textureV[parity] = plane(2);
    }

    m_fieldRuns.resize(static_cast<std::size_t>(m_size.height));
    for (int y = 0; y < m_size.height; ++y) {
        const std::uint8_t* row = m_field.ptr<std::uint8_t>(y);
        int first = 0, end = m_size.width;
        while (first < end && row[first] == 0) ++first;
        while (end > first && row[end - 1] == 0) --end;
        m_fieldRuns[static_cast<std::size_t>(y)] = {first, end};
    }
    m_surround = YuvOf(kSurround);
    m_lesion = YuvOf(kLesion);
    m_highlight = YuvOf(kHighlight);
    m_text = YuvOf(kText);
}

cv::Point PatternSource::drift(double t) const {
    return {m_margin + cvRound(m_margin * 0.9 * std::sin(t * kTwoPi / 7.0)),
            m_margin + cvRound(m_margin * 0.9 * std::sin(t * kTwoPi / 5.0 + 1.0))};
}

void PatternSource::render(std::int64_t n, cv::Mat& frame) const {
    const double t = static_cast<double>(n) / m_fps;
    frame.create(m_size, CV_8UC3);
    frame.setTo(kSurround);

    // The scope drifts slowly over the tissue.
    m_texture(cv::Rect(drift(t), m_size)).copyTo(frame, m_field);

    const Lesion lesion = LesionAt(m_size, t);
    cv::circle(frame, lesion.centre, lesion.radius, kLesion, cv::FILLED, cv::LINE_AA);
    cv::circle(frame, lesion.highlight, lesion.highlightRadius, kHighlight, cv::FILLED, cv::LINE_AA);
    DrawFrameNumber(frame, n, m_size, kText);
}

void PatternSource::render(std::int64_t n, media::YuvFrame& frame) const {
    const double t = static_cast<double>(n) / m_fps;
    const int width = m_size.width, height = m_size.height;
    frame.create(width, height);
    if (frame.empty() || m_textureY.empty() || m_textureU[3].empty()) return;
    const cv::Point at = drift(t);
    const auto run = [&](int y) { return m_fieldRuns[static_cast<std::size_t>(y)]; };

    // Luma: the surround, and the texture through the field, row by row.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame.data(0) + static_cast<std::ptrdiff_t>(y) * frame.stride(0);
        const cv::Vec2i lit = run(y);
        std::memset(row, m_surround[0], static_cast<std::size_t>(lit[0]));
        std::memcpy(row + lit[0], m_textureY.ptr<std::uint8_t>(at.y + y) + at.x + lit[0],
                    static_cast<std::size_t>(lit[1] - lit[0]));
        std::memset(row + lit[1], m_surround[0], static_cast<std::size_t>(width - lit[1]));
    }

    // Chroma: a sample whose pixels all lie in the field takes the texture's, one outside takes the
    // surround's, one on the edge the two mixed by how many of its pixels are lit.
    const int parity = (at.x & 1) + 2 * (at.y & 1);
    const int chromaWidth = frame.planeWidth(1);
    for (int cy = 0; cy < frame.planeHeight(1); ++cy) {
        const int y0 = 2 * cy, y1 = std::min(2 * cy + 1, height - 1);
        const cv::Vec2i a = run(y0), b = run(y1);
        const int rows = y1 > y0 ? 2 : 1;
        const std::uint8_t* textureU = m_textureU[parity].ptr<std::uint8_t>((at.y >> 1) + cy) + (at.x >> 1);
        const std::uint8_t* textureV = m_textureV[parity].ptr<std::uint8_t>((at.y >> 1) + cy) + (at.x >> 1);
        std::uint8_t* u = frame.data(1) + static_cast<std::ptrdiff_t>(cy) * frame.stride(1);
        std::uint8_t* v = frame.data(2) + static_cast<std::ptrdiff_t>(cy) * frame.stride(2);
        // Samples before `outer0` or from `outer1` on are wholly outside, from `inner0` to `inner1` wholly
        // inside (the last column of an odd width covers one pixel only).
        const int outer0 = std::min(a[0], b[0]) / 2;
        const int outer1 = std::min(chromaWidth, (std::max(a[1], b[1]) + 1) / 2);
        const int inner0 = (std::max(a[0], b[0]) + 1) / 2;
        const int inner1 =
            std::max(inner0, std::min(a[1], b[1]) == width ? chromaWidth : std::min(a[1], b[1]) / 2);
        const auto mixed = [&](int cx) {
            const int x0 = 2 * cx, x1 = std::min(2 * cx + 1, width - 1);
            int lit = 0, all = 0;
            const cv::Vec2i runs[2] = {a, b};
            for (int r = 0; r < rows; ++r)
                for (int x = x0; x <= x1; ++x, ++all) lit += x >= runs[r][0] && x < runs[r][1] ? 1 : 0;
            const auto mix = [&](std::uint8_t inside, std::uint8_t outside) {
                return static_cast<std::uint8_t>((inside * lit + outside * (all - lit) + all / 2) / all);
            };
            u[cx] = mix(textureU[cx], m_surround[1]);
            v[cx] = mix(textureV[cx], m_surround[2]);
        };
        if (outer0 >= outer1) {
            std::memset(u, m_surround[1], static_cast<std::size_t>(chromaWidth));
            std::memset(v, m_surround[2], static_cast<std::size_t>(chromaWidth));
            continue;
        }
        std::memset(u, m_surround[1], static_cast<std::size_t>(outer0));
        std::memset(v, m_surround[2], static_cast<std::size_t>(outer0));
        if (inner0 < inner1 && inner0 >= outer0 && inner1 <= outer1) {
            for (int cx = outer0; cx < inner0; ++cx) mixed(cx);
            std::memcpy(u + inner0, textureU + inner0, static_cast<std::size_t>(inner1 - inner0));
            std::memcpy(v + inner0, textureV + inner0, static_cast<std::size_t>(inner1 - inner0));
            for (int cx = inner1; cx < outer1; ++cx) mixed(cx);
        } else {
            for (int cx = outer0; cx < outer1; ++cx) mixed(cx);
        }
        std::memset(u + outer1, m_surround[1], static_cast<std::size_t>(chromaWidth - outer1));
        std::memset(v + outer1, m_surround[2], static_cast<std::size_t>(chromaWidth - outer1));
    }

    // The lesion and the frame number, smoothed as in the BGR picture: the conversion is linear, so mixing
    // the colours' Y, U and V is mixing the colours.
    const auto plane = [&](int i) {
        return cv::Mat(frame.planeHeight(i), frame.planeWidth(i), CV_8UC1, frame.data(i),
                       static_cast<std::size_t>(frame.stride(i)));
    };
    cv::Mat y = plane(0), u = plane(1), v = plane(2);
    const Lesion lesion = LesionAt(m_size, t);
    cv::circle(y, lesion.centre, lesion.radius, cv::Scalar(m_lesion[0]), cv::FILLED, cv::LINE_AA);
    cv::circle(y, lesion.highlight, lesion.highlightRadius, cv::Scalar(m_highlight[0]), cv::FILLED,
               cv::LINE_AA);
    ChromaCircle(u, lesion.centre, lesion.radius, m_lesion[1]);
    ChromaCircle(v, lesion.centre, lesion.radius, m_lesion[2]);
    ChromaCircle(u, lesion.highlight, lesion.highlightRadius, m_highlight[1]);
    ChromaCircle(v, lesion.highlight, lesion.highlightRadius, m_highlight[2]);
    // Grey on the dark surround: its chroma stays the surround's, a level at most from grey's.
    DrawFrameNumber(y, n, m_size, cv::Scalar(m_text[0]));
}

bool PatternSource::read(media::YuvFrame& frame) {
    m_pacer.wait();
    render(m_next++, frame);
    return !frame.empty();
}

}  // namespace devices
