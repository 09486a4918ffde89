// Geometry of the playback slider and the conversions between slider pixels and frames. Plain C++ with
// integer arithmetic (truncating division), no Qt, so the player and the slider share one mapping.
#pragma once

namespace playback {

// The slider band is 58 pixels high: the playhead runs on the upper track, the trim markers on the lower.
inline constexpr int kSliderHeight = 58;
// Slider pixel p is drawn at x = p + 10 of the slider control, so the markers' triangles fit at both ends.
inline constexpr int kSliderInset = 10;
// A press up to 15 pixels beyond either end still reaches the slider, pinned to that end.
inline constexpr int kSliderHitMargin = 15;
// Presses above this many pixels below the band's top take the playhead, the rest the markers.
inline constexpr int kSliderUpperHalf = 27;
// A marker is grabbed by a press less than 14 pixels from it.
inline constexpr int kMarkerReach = 14;
// The smallest distance dragging leaves between the two markers.
inline constexpr int kMarkerGap = 20;
// The trim button wakes up once a marker sits this many pixels inside its end.
inline constexpr int kTrimEnableInset = 3;

// Results of SliderHit besides a slider pixel.
inline constexpr int kHitNothing = -1;
inline constexpr int kHitPicture = -2;

// Where the slider band and the picture lie, in main-window client pixels.
struct SliderGeometry {
    int sliderLeft = 0;
    int sliderTop = 0;
    int sliderWidth = 0;
    int sliderHeight = kSliderHeight;
    int pictureLeft = 0;
    int pictureTop = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    friend constexpr bool operator==(const SliderGeometry&, const SliderGeometry&) = default;
};

// The slider pixel (0 ... sliderWidth) under a client point, kHitPicture for a point strictly inside the
// picture, kHitNothing otherwise.
int SliderHit(const SliderGeometry& geometry, int x, int y);

// Frame of slider pixel p: p x frameCount / sliderWidth. 0 when the width is not positive.
int FrameAtPixel(int pixel, int frameCount, int sliderWidth);

// The frame the player is asked to show for slider pixel p: FrameAtPixel, but never the frame count
// itself (the right end shows the last frame) and never below frame 0.
int SeekFrameAtPixel(int pixel, int frameCount, int sliderWidth);

// Slider pixel of the playhead: sliderWidth x playPosition / frameCount, kept within 0 ... sliderWidth.
// 0 when there are no frames.
int PlayheadPixel(int playPosition, int frameCount, int sliderWidth);

// Where a marker set on a slider markerWidth pixels wide lies on a slider sliderWidth wide:
// marker x sliderWidth / markerWidth, the marker itself when the widths are equal (or markerWidth is not
// positive). The frame a marker marks is counted on its own width, so a resize never moves it.
int MarkerPixel(int marker, int markerWidth, int sliderWidth);

// The trim button is enabled unless both markers sit within 2 pixels of their ends.
bool TrimButtonEnabled(int trimStart, int trimEnd, int sliderWidth);

}  // namespace playback
