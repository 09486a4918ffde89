#pragma once

#include <chrono>

namespace devices {

// Paces a source that has no clock of its own (a file, the test picture) to real time: wait() returns
// at t0 + n / fps for the n-th call. A source that fell behind by more than a frame starts afresh
// instead of delivering a burst.
class FramePacer {
public:
    explicit FramePacer(double fps);
    void wait();

private:
    std::chrono::steady_clock::duration m_period;
    std::chrono::steady_clock::time_point m_next;
    bool m_started = false;
};

}  // namespace devices
