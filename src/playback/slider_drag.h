// What the left mouse button does on the playback slider in Playback mode: grabbing the playhead or a
// trim marker, dragging it, letting go, and what the player is asked to do meanwhile. Plain C++, no Qt.
#pragma once

#include <optional>

#include "playback/slider_mapping.h"

namespace playback {

// The cell recorded for a press that grabbed the slider: no library cell.
inline constexpr int kTargetSlider = -2;

// Which part of the slider the pointer holds.
enum class SliderDrag : int {
    None = 0,
    StartMarker = 1,
    Playhead = 2,
    EndMarker = 3,
};

// The slider's own state, in slider pixels.
struct SliderState {
    int trimStart = 0;   // start marker; 0 when a clip is loaded
    int trimEnd = 0;     // end marker; the slider width when a clip is loaded
    int grabOffset = 0;  // marker - pointer at the press that grabbed a marker
    SliderDrag sliderDrag = SliderDrag::None;
    friend constexpr bool operator==(const SliderState&, const SliderState&) = default;
};

// A freshly loaded clip (or a restarted live picture): markers at both ends, nothing held.
constexpr SliderState ResetSliderState(int sliderWidth) {
    return SliderState{0, sliderWidth, 0, SliderDrag::None};
}

// What the main window does after the slider saw a mouse event.
struct SliderAction {
    // The slider took the event: the library's cell gestures must not see it.
    bool consumed = false;
    // Start a player worker when none runs (the worker keeps the pause flag and position it finds).
    bool startPlayerIfIdle = false;
    // Set the player's pause flag, so it shows the seek frame instead of advancing.
    bool pause = false;
    // The frame the paused player shows next.
    std::optional<int> seekFrame;
    // The press grabbed the slider: the cell under the pointer becomes -2 (no library cell).
    bool targetSlider = false;
    // A marker moved: redraw the slider (and with it the trim button's state).
    bool markersMoved = false;
};

// Left-button press at client point (x, y). A press on the band's upper part takes the playhead; on its
// lower part it takes the start marker when that is within reach, else the end marker, else nothing.
// Outside the band the press is not the slider's (consumed stays false).
SliderAction SliderPress(SliderState& state, const SliderGeometry& geometry, int frameCount, int x, int y);

// Pointer motion during a drag. Leaving the band (or its side margins) ends the drag; the player stays
// paused where it was. Markers keep kMarkerGap pixels between them and stay within 0 ... sliderWidth.
SliderAction SliderMove(SliderState& state, const SliderGeometry& geometry, int frameCount, int x, int y);

// Left-button release. targetCell is the cell recorded at the press (kTargetSlider after a slider press, -1 for
// none, 21-23 for the date, still-capture and trim buttons). consumed is true when the release belongs to
// the slider or must do nothing at all; false hands it to the picture's play/pause toggle and the cell
// gestures.
SliderAction SliderRelease(SliderState& state, const SliderGeometry& geometry, int frameCount, int x, int y,
                           int targetCell);

// The end marker never lies beyond the right end of the slider it is counted on (sliderWidth).
void ClampTrimEnd(SliderState& state, int sliderWidth);

}  // namespace playback
