/*
 * Holds callers to a grid of deadlines one frame period apart.
 */
#include "devices/frame_pacer.h"

#include <thread>

namespace devices {

FramePacer::FramePacer(double fps)
    : m_period(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 30.0)))) {}

void FramePacer::wait() {
    const auto now = std::chrono::steady_clock::now();
    // A call less than a period late returns at once and keeps the grid.
    if (!m_started || now > m_next + m_period) {
        m_started = true;
        m_next = now + m_period;
        return;
    }
    std::this_thread::sleep_until(m_next);
    m_next += m_period;
}

}  // namespace devices
