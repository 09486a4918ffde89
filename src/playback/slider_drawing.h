// Drawing of the playback slider: the playhead on the upper track, the marked range and the two trim
// markers on the lower track, composed off screen and copied into the slider strip in one
// piece, so the ten redraws a second do not flicker while the player runs.
#pragma once

#include <QColor>
#include <QImage>

namespace library {
class CellWidget;
}

namespace playback {

inline const QColor kSliderTrackColour(180, 180, 180);
inline const QColor kSliderMarkColour(255, 0, 0);  // marked range and both markers
inline const QColor kSliderPlayheadColour(250, 250, 250);
inline const QColor kSliderOutlineColour(0, 0, 0);  // the playhead's outline

// What one drawing of the slider shows.
struct SliderPicture {
    int sliderWidth = 0;
    int trimStart = 0;
    int trimEnd = 0;
    int playPosition = 0;
    int frameCount = 0;
};

// Whether there is anything to draw: markers in order, a position, and a clip with frames.
bool SliderDrawable(const SliderPicture& picture);

// The slider composed at the strip's size, (sliderWidth + 20) x 58, on the face colour. trimEnd is
// expected within the slider (the caller clamps it).
QImage ComposeSlider(const SliderPicture& picture, const QColor& face);

// Copies a composition into the slider strip at once and shows it.
void PresentSlider(library::CellWidget& strip, const QImage& composition);

}  // namespace playback
