#pragma once

#include <cstdint>

namespace playback {

// When each frame of a playing clip is due. Frame n after the clock started is due n x 33.3 ms later.
// The clock starts when playing starts or resumes; when the first frame of that run comes later than its
// turn (opening the clip, a jump, a busy machine), the clock starts again from that frame, so it is shown
// at once and the next ones follow at the frame rate instead of hurrying after a clock that started before
// there was anything to show.
class PacingClock {
public:
    // Playing starts or resumes at `nowMillis`; `frame` is the index of the frame shown next.
    void start(std::int64_t nowMillis, int frame) {
        m_start = nowMillis;
        m_frame = frame;
        m_firstCome = false;
    }

    // The next frame has been decoded at `nowMillis`. Only the first one after start() can move the clock.
    void frameCame(std::int64_t nowMillis) {
        if (m_firstCome) return;
        m_firstCome = true;
        if (due(m_frame + 1) <= nowMillis) m_start = nowMillis + 1 - kFirstTurnMillis;
    }

    // When the frame that makes the play position `position` is due (position = frame index + 1).
    std::int64_t due(int position) const {
        return static_cast<std::int64_t>(position - m_frame) * 333 / 10 + m_start;
    }

private:
    static constexpr std::int64_t kFirstTurnMillis = 33;  // due(m_frame + 1) - m_start

    std::int64_t m_start = 0;
    int m_frame = 0;
    bool m_firstCome = false;
};

}  // namespace playback
