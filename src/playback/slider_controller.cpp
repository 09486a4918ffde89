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

SliderState SliderController::state(int sliderWidth) const {
    const int markerWidth = m_player.markerWidth();
    return SliderState{MarkerPixel(m_player.TrimStart.load(), markerWidth, sliderWidth),
                       MarkerPixel(m_player.TrimEnd.load(), markerWidth, sliderWidth), m_grabOffset,
                       static_cast<SliderDrag>(m_player.SliderDrag.load())};
}

SliderAction SliderController::apply(const SliderState& before, const SliderState& after, int sliderWidth,
                                     SliderAction action) {
    // Only this thread writes the markers and the drag; the worker sees each value whole. Markers that did
    // not move are left as they were set, on their own width, so a press or a playhead drag on a resized
    // window moves no frame. A marker that moved is set on this slider, and the other one with it, where
    // it is drawn now; the press that began the drag paused the player, so it is not playing up to the end
    // marker while the two are written.
    if (after.trimStart != before.trimStart || after.trimEnd != before.trimEnd) {
        m_player.TrimStart = after.trimStart;
        m_player.TrimEnd = after.trimEnd;
        m_player.MarkerWidth = sliderWidth;
    }
    m_player.SliderDrag = static_cast<int>(after.sliderDrag);
    m_grabOffset = after.grabOffset;
    if (action.seekFrame) m_player.SeekFrame = *action.seekFrame;
    if (action.pause) m_player.Paused = true;
    return action;
}

SliderAction SliderController::press(QPoint clientPos, const screen::LayoutResult& layout) {
    const SliderGeometry geometry = GeometryOf(layout);
    const SliderState before = state(geometry.sliderWidth);
    SliderState s = before;
    const SliderAction action =
        SliderPress(s, geometry, m_player.FrameCount.load(), clientPos.x(), clientPos.y());
    return apply(before, s, geometry.sliderWidth, action);
}

SliderAction SliderController::move(QPoint clientPos, const screen::LayoutResult& layout) {
    const SliderGeometry geometry = GeometryOf(layout);
    const SliderState before = state(geometry.sliderWidth);
    SliderState s = before;
    const SliderAction action =
        SliderMove(s, geometry, m_player.FrameCount.load(), clientPos.x(), clientPos.y());
    return apply(before, s, geometry.sliderWidth, action);
}

SliderAction SliderController::release(QPoint clientPos, const screen::LayoutResult& layout, int targetCell) {
    const SliderGeometry geometry = GeometryOf(layout);
    const SliderState before = state(geometry.sliderWidth);
    SliderState s = before;
    const SliderAction action =
        SliderRelease(s, geometry, m_player.FrameCount.load(), clientPos.x(), clientPos.y(), targetCell);
    return apply(before, s, geometry.sliderWidth, action);
}

void SliderController::reset(int sliderWidth) {
    const SliderState fresh = ResetSliderState(sliderWidth);
    m_player.TrimStart = fresh.trimStart;
    m_player.TrimEnd = fresh.trimEnd;
    m_player.MarkerWidth = sliderWidth;
    apply(fresh, fresh, sliderWidth, {});
    m_player.PlayPosition = 0;
}

bool SliderController::draw(library::CellWidget& strip, QWidget* trimButton, int sliderWidth) {
    // The markers as they were set: never beyond the end of their own slider.
    const int markerWidth = m_player.markerWidth();
    SliderState set{m_player.TrimStart.load(), m_player.TrimEnd.load(), m_grabOffset, SliderDrag::None};
    SliderPicture picture{sliderWidth, MarkerPixel(set.trimStart, markerWidth, sliderWidth),
                          MarkerPixel(set.trimEnd, markerWidth, sliderWidth), m_player.PlayPosition.load(),
                          m_player.FrameCount.load()};
    if (!SliderDrawable(picture)) return false;
    if (set.trimEnd > markerWidth) {
        ClampTrimEnd(set, markerWidth);
        m_player.TrimEnd = set.trimEnd;
        picture.trimEnd = MarkerPixel(set.trimEnd, markerWidth, sliderWidth);
    }

    PresentSlider(strip, ComposeSlider(picture, strip.palette().color(QPalette::Button)));

    // Judged on the slider the markers were set on, so the button keeps its state through a resize.
    const bool enabled = TrimButtonEnabled(set.trimStart, set.trimEnd, markerWidth);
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
