#include "capture/display_scaler.h"

#include <mutex>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace capture {

namespace {

// The slot holds one picture, the window paints another and the worker scales the next: three buffers
// cover the steady state; more are only made while the window is slow to let go, and are dropped after.
constexpr std::size_t kKeptBuffers = 3;

}  // namespace

int DisplayHalvings(cv::Size from, cv::Size to) {
    int halvings = 0;
    while (from.width % 2 == 0 && from.height % 2 == 0 && from.width >= 2 * to.width &&
           from.height >= 2 * to.height && to.width > 0 && to.height > 0) {
        from = cv::Size(from.width / 2, from.height / 2);
        ++halvings;
    }
    return halvings;
}

int DisplayType(int frameType) {
    return frameType == CV_8UC3 ? CV_8UC4 : frameType;
}

void ScaleForDisplay(const cv::Mat& frame, cv::Size size, cv::Mat& out, cv::Mat (&scratch)[3]) {
    const bool toScreenPixels = frame.type() == CV_8UC3;
    cv::Mat current = frame;
    const int halvings = DisplayHalvings(frame.size(), size);
    for (int i = 0; i < halvings; ++i) {
        cv::Mat& half = scratch[i % 2];
        // An exact factor of two takes OpenCV's fast averaging path.
        cv::resize(current, half, cv::Size(current.cols / 2, current.rows / 2), 0, 0, cv::INTER_AREA);
        current = half;
    }
    if (!toScreenPixels) {
        cv::resize(current, out, size, 0, 0, cv::INTER_LINEAR);
        return;
    }
    // Three bytes a pixel are scaled (a quarter less to read and write than four), then spread to four.
    if (current.size() != size) {
        cv::resize(current, scratch[2], size, 0, 0, cv::INTER_LINEAR);
        current = scratch[2];
    }
    cv::cvtColor(current, out, cv::COLOR_BGR2BGRA);
}

struct DisplayScaler::Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<cv::Mat>> free;
    std::size_t made = 0;
};

DisplayScaler::DisplayScaler() : m_pool(std::make_shared<Pool>()) {}

std::unique_ptr<cv::Mat> DisplayScaler::buffer(cv::Size size, int type, bool padded) {
    std::unique_ptr<cv::Mat> buffer;
    {
        std::lock_guard lock(m_pool->mutex);
        while (!m_pool->free.empty() && !buffer) {
            buffer = std::move(m_pool->free.back());
            m_pool->free.pop_back();
            // A buffer of an earlier picture size is of no more use.
            if (buffer->size() != size || buffer->type() != type) buffer.reset();
        }
        if (!buffer) ++m_pool->made;
    }
    if (buffer) return buffer;
    if (!padded) return std::make_unique<cv::Mat>(size, type);
    // swscale's vector code writes whole groups of pixels: rows padded to 16 pixels and a row to spare.
    cv::Mat storage(size.height + 1, (size.width + 15) / 16 * 16, type);
    return std::make_unique<cv::Mat>(storage(cv::Rect(cv::Point(0, 0), size)));
}

DisplayFrame DisplayScaler::handOut(std::unique_ptr<cv::Mat> buffer) {
    // The last holder's release hands the buffer back (under the pool's lock, so the painter's reads
    // happen before the next write into it); the pool outlives the scaler while pictures are out.
    std::shared_ptr<Pool> pool = m_pool;
    return DisplayFrame(buffer.release(), [pool = std::move(pool)](const cv::Mat* done) {
        std::unique_ptr<cv::Mat> back(const_cast<cv::Mat*>(done));
        std::lock_guard lock(pool->mutex);
        if (pool->free.size() < kKeptBuffers) pool->free.push_back(std::move(back));
    });
}

DisplayFrame DisplayScaler::scale(const cv::Mat& frame, cv::Size size) {
    if (frame.empty() || size.empty()) return nullptr;
    const int type = DisplayType(frame.type());
    if (frame.size() == size && type == frame.type()) return std::make_shared<const cv::Mat>(frame);

    std::unique_ptr<cv::Mat> out = buffer(size, type, false);
    // Each publishing thread keeps its own halved pictures from frame to frame.
    thread_local cv::Mat scratch[3];
    ScaleForDisplay(frame, size, *out, scratch);
    return handOut(std::move(out));
}

DisplayFrame DisplayScaler::scale(const media::YuvFrame& frame, cv::Size size) {
    if (frame.empty() || size.empty()) return nullptr;
    std::unique_ptr<cv::Mat> out = buffer(size, CV_8UC4, true);
    // Each publishing thread keeps its own conversion from frame to frame.
    thread_local media::YuvScaler scaler;
    if (!scaler.scaleToBgra(frame, *out)) return nullptr;
    return handOut(std::move(out));
}

std::size_t DisplayScaler::buffersMade() const {
    std::lock_guard lock(m_pool->mutex);
    return m_pool->made;
}

}  // namespace capture
