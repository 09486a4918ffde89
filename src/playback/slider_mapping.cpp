/*
 * Converts between client points, slider pixels and frame numbers. A pointer position goes through
 * SliderHit to a slider pixel and through SeekFrameAtPixel to a frame, while PlayheadPixel goes
 * from frame to pixel for drawing. MarkerPixel carries a marker from one slider width to another.
 * The divisions truncate, so converting there and back need not return the starting value.
 */
#include "playback/slider_mapping.h"

#include <algorithm>
#include <cstdint>

namespace playback {

int SliderHit(const SliderGeometry& g, int x, int y) {
    if (y >= g.sliderTop && y < g.sliderTop + g.sliderHeight) {
        if (x < g.sliderLeft - kSliderHitMargin || x > g.sliderLeft + g.sliderWidth + kSliderHitMargin)
            return kHitNothing;
        // In the side margins the pointer counts as the nearer end of the slider, which makes both
        // ends easier to hit.
        if (x < g.sliderLeft) return 0;
        if (x > g.sliderLeft + g.sliderWidth) return g.sliderWidth;
        return x - g.sliderLeft;
    }
    if (x > g.pictureLeft && x < g.pictureLeft + g.pictureWidth && y > g.pictureTop &&
        y < g.pictureTop + g.pictureHeight)
        return kHitPicture;
    return kHitNothing;
}

int FrameAtPixel(int pixel, int frameCount, int sliderWidth) {
    if (sliderWidth <= 0) return 0;
    // 64-bit product: a long recording (54000 frames) times a wide slider stays exact.
    return static_cast<int>(std::int64_t{pixel} * frameCount / sliderWidth);
}

int SeekFrameAtPixel(int pixel, int frameCount, int sliderWidth) {
    int frame = FrameAtPixel(pixel, frameCount, sliderWidth);
    // The right end maps one past the last frame: 300 frames on 600 pixels give 300 at pixel 600,
    // cut to 299.
    if (frame >= frameCount) frame = frameCount - 1;
    // A clip that reports no frames would otherwise be asked for frame -1.
    return std::max(frame, 0);
}

int PlayheadPixel(int playPosition, int frameCount, int sliderWidth) {
    if (frameCount <= 0) return 0;
    const auto pixel = std::int64_t{sliderWidth} * playPosition / frameCount;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return static_cast<int>(std::clamp<std::int64_t>(pixel, 0, std::max(sliderWidth, 0)));
}

int MarkerPixel(int marker, int markerWidth, int sliderWidth) {
    // A marker without a usable width of its own is returned as it is, which also avoids dividing
    // by zero. Otherwise it is scaled: 150 set on 600 pixels lands on 200 when the slider is 800
    // wide.
    if (markerWidth <= 0 || markerWidth == sliderWidth) return marker;
    return static_cast<int>(std::int64_t{marker} * sliderWidth / markerWidth);
}

bool TrimButtonEnabled(int trimStart, int trimEnd, int sliderWidth) {
    // One marker moved far enough inward is sufficient.
    return trimStart >= kTrimEnableInset || trimEnd <= sliderWidth - kTrimEnableInset;
}

}  // namespace playback
