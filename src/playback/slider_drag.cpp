#include "playback/slider_drag.h"

#include <algorithm>

namespace playback {

namespace {

// Every event that reaches the slider pixel p asks the paused player for the frame under the pointer.
SliderAction SeekTo(int pixel, const SliderGeometry& geometry, int frameCount) {
    SliderAction action;
    action.consumed = true;
    action.seekFrame = SeekFrameAtPixel(pixel, frameCount, geometry.sliderWidth);
    return action;
}

}  // namespace

SliderAction SliderPress(SliderState& state, const SliderGeometry& geometry, int frameCount, int x, int y) {
    const int s = SliderHit(geometry, x, y);
    if (s < 0) return {};

    if (y < geometry.sliderTop + kSliderUpperHalf) {
        state.sliderDrag = SliderDrag::Playhead;
    } else if (state.trimStart - kMarkerReach < s && s < state.trimStart + kMarkerReach) {
        // The start marker wins when both are within reach; the end marker stays reachable from its
        // right side, since the markers are never closer than 20 pixels.
        state.grabOffset = state.trimStart - s;
        state.sliderDrag = SliderDrag::StartMarker;
    } else if (state.trimEnd - kMarkerReach < s && s < state.trimEnd + kMarkerReach) {
        state.grabOffset = state.trimEnd - s;
        state.sliderDrag = SliderDrag::EndMarker;
    } else {
        // A press on the lower track away from both markers does nothing, not even a seek.
        SliderAction ignored;
        ignored.consumed = true;
        return ignored;
    }

    SliderAction action = SeekTo(s, geometry, frameCount);
    action.startPlayerIfIdle = true;
    action.pause = true;
    action.targetSlider = true;
    return action;
}

SliderAction SliderMove(SliderState& state, const SliderGeometry& geometry, int frameCount, int x, int y) {
    if (state.sliderDrag == SliderDrag::None) return {};

    const int s = SliderHit(geometry, x, y);
    if (s < 0) {
        state.sliderDrag = SliderDrag::None;
        SliderAction ended;
        ended.consumed = true;
        return ended;
    }

    SliderAction action = SeekTo(s, geometry, frameCount);
    if (state.sliderDrag == SliderDrag::StartMarker) {
        const int before = state.trimStart;
        state.trimStart = std::max(std::min(s + state.grabOffset, state.trimEnd - kMarkerGap), 0);
        action.markersMoved = state.trimStart != before;
    } else if (state.sliderDrag == SliderDrag::EndMarker) {
        const int before = state.trimEnd;
        // The right end bounds the marker at once rather than at the next redraw, so the player and the
        // trim save never read a marker beyond the clip.
        state.trimEnd = std::min(std::max(s + state.grabOffset, state.trimStart + kMarkerGap),
                                 std::max(geometry.sliderWidth, state.trimStart + kMarkerGap));
        action.markersMoved = state.trimEnd != before;
    }
    return action;
}

SliderAction SliderRelease(SliderState& state, const SliderGeometry& geometry, int frameCount, int x, int y,
                           int targetCell) {
    SliderAction nothing;
    nothing.consumed = true;

    // A press that grabbed the slider always recorded the cell -2, so a held drag is ended first: a drag
    // never outlives its button, whatever cell the caller recorded.
    if (state.sliderDrag != SliderDrag::None) {
        state.sliderDrag = SliderDrag::None;
        const int s = SliderHit(geometry, x, y);
        if (s < 0) return nothing;
        return SeekTo(s, geometry, frameCount);
    }
    if (targetCell == -1 || targetCell == 21 || targetCell == 22 || targetCell == 23) return nothing;
    // A drag that left the band ended there; its release has nothing left to do.
    if (targetCell == kTargetSlider) return nothing;
    // Not the slider's: the picture's play/pause toggle or a library gesture.
    return {};
}

void ClampTrimEnd(SliderState& state, int sliderWidth) {
    if (state.trimEnd > sliderWidth) state.trimEnd = sliderWidth;
}

}  // namespace playback
