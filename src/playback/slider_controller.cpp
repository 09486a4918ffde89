#include "playback/slider_controller.h"

#include <QPalette>
#include <QWidget>

#include "library/cell_widget.h"
#include "playback/player_state.h"
#include "playback/slider_drawing.h"
#include "playback/time_strip.h"
#include "screen/layout.h"

namespace playback {

SliderController::SliderController(PlayerState& player) : m_player(player) {}

SliderGeometry SliderController::GeometryOf(const screen::LayoutResult& layout) {
    return SliderGeometry{layout.sliderLeft,  layout.sliderTop,  layout.sliderWidth,  layout.sliderHeight,
                          layout.pictureLeft, layout.pictureTop, layout.pictureWidth, layout.pictureHeight};
}

SliderState SliderController::state() const {
    return SliderState{m_player.TrimStart.load(), m_player.TrimEnd.load(), m_grabOffset,
                       static_cast<SliderDrag>(m_player.SliderDrag.load())};
}

SliderAction SliderController::apply(SliderState state, SliderAction action) {
    // Only this thread writes the markers and the drag, so storing the whole state back is safe; the
    // worker sees each value whole.
    m_player.TrimStart = state.trimStart;
    m_player.TrimEnd = state.trimEnd;
    m_player.SliderDrag = static_cast<int>(state.sliderDrag);
    m_grabOffset = state.grabOffset;
    if (action.seekFrame) m_player.SeekFrame = *action.seekFrame;
    if (action.pause) m_player.Paused = true;
    return action;
}

SliderAction SliderController::press(QPoint clientPos, const screen::LayoutResult& layout) {
    SliderState s = state();
    const SliderAction action =
        SliderPress(s, GeometryOf(layout), m_player.FrameCount.load(), clientPos.x(), clientPos.y());
    return apply(s, action);
}

SliderAction SliderController::move(QPoint clientPos, const screen::LayoutResult& layout) {
    SliderState s = state();
    const SliderAction action =
        SliderMove(s, GeometryOf(layout), m_player.FrameCount.load(), clientPos.x(), clientPos.y());
    return apply(s, action);
}

SliderAction SliderController::release(QPoint clientPos, const screen::LayoutResult& layout, int targetCell) {
    SliderState s = state();
    const SliderAction action = SliderRelease(s, GeometryOf(layout), m_player.FrameCount.load(),
                                              clientPos.x(), clientPos.y(), targetCell);
    return apply(s, action);
}

void SliderController::reset(int sliderWidth) {
    apply(ResetSliderState(sliderWidth), {});
    m_player.PlayPosition = 0;
}

bool SliderController::draw(library::CellWidget& strip, QWidget* trimButton, int sliderWidth) {
    SliderState s = state();
    SliderPicture picture{sliderWidth, s.trimStart, s.trimEnd, m_player.PlayPosition.load(),
                          m_player.FrameCount.load()};
    if (!SliderDrawable(picture)) return false;
    if (s.trimEnd > sliderWidth) {
        ClampTrimEnd(s, sliderWidth);
        m_player.TrimEnd = s.trimEnd;
        picture.trimEnd = s.trimEnd;
    }

    PresentSlider(strip, ComposeSlider(picture, strip.palette().color(QPalette::Button)));

    const bool enabled = TrimButtonEnabled(s.trimStart, s.trimEnd, sliderWidth);
    if (enabled != m_trimButtonEnabled) {
        m_trimButtonEnabled = enabled;
        if (trimButton) {
            trimButton->setEnabled(enabled);
            trimButton->update();
        }
    }
    return true;
}

void SliderController::drawTime(library::CellWidget& timeStrip, int frameRate) const {
    DrawPlaybackTimeStrip(timeStrip, m_player.PlayPosition.load(), m_player.FrameCount.load(), frameRate);
}

}  // namespace playback
