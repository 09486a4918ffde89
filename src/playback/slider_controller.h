// The slider as the main window sees it: the window hands its left-button press, motion and release (in
// its own client coordinates) to this controller in Playback mode, and lets it redraw the slider strip
// and the trim button on its 100 ms tick. The markers and the drag live in the player's shared state,
// because the player worker reads them on every frame; only the grab offset is the slider's own.
// The markers are kept on the slider width they were set on (PlayerState::MarkerWidth) and mapped onto
// the slider as it is now for drawing and for the pointer, so resizing the window never moves them.
#pragma once

#include <QPoint>

#include "playback/slider_drag.h"
#include "playback/slider_mapping.h"

class QWidget;

namespace library {
class CellWidget;
}
namespace screen {
struct LayoutResult;
}

namespace playback {

class PlayerState;

class SliderController {
public:
    explicit SliderController(PlayerState& player);

    static SliderGeometry GeometryOf(const screen::LayoutResult& layout);

    // Each handler updates the markers, the drag and the grab offset, and writes the player's SeekFrame
    // and Paused itself (before returning, so a worker started afterwards begins paused on that frame).
    // The caller then: starts a player worker if action.startPlayerIfIdle and none runs; sets its
    // TargetCell to -2 if action.targetSlider; passes the event to the library gestures (or, for a
    // release on the picture, to the play/pause toggle) only when action.consumed is false.
    SliderAction press(QPoint clientPos, const screen::LayoutResult& layout);
    SliderAction move(QPoint clientPos, const screen::LayoutResult& layout);
    SliderAction release(QPoint clientPos, const screen::LayoutResult& layout, int targetCell);

    // A clip loaded or the live picture restarted: nothing held, markers at 0 and sliderWidth, position 0.
    void reset(int sliderWidth);

    // Composes the slider and copies it into the strip, then enables or disables the trim button when its
    // state changes (trimButton may be null). Draws nothing, and leaves the button alone, while there is
    // no clip with frames. Returns whether it drew.
    bool draw(library::CellWidget& strip, QWidget* trimButton, int sliderWidth);

    // The playback time strip from the player's position and length; frameRate is the frame-rate setting as
    // it stands (a value that is not positive reads as 30, storage::CaptureFps).
    void drawTime(library::CellWidget& timeStrip, int frameRate) const;

    // The markers on a slider sliderWidth pixels wide, the drag and the grab offset.
    SliderState state(int sliderWidth) const;
    int grabOffset() const { return m_grabOffset; }
    // The enable state last given to the trim button; false until the first change (the button starts
    // disabled). It follows the markers on the width they were set on, never the window's size.
    bool trimButtonEnabled() const { return m_trimButtonEnabled; }

private:
    SliderAction apply(const SliderState& before, const SliderState& after, int sliderWidth,
                       SliderAction action);

    PlayerState& m_player;
    int m_grabOffset = 0;
    bool m_trimButtonEnabled = false;
};

}  // namespace playback
