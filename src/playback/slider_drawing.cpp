/*
 * Paints the slider into an image of its own, then copies that image into the strip. Positions
 * arrive as slider pixels and are shifted right by kSliderInset, which leaves room for the shapes
 * at both ends. ComposeSlider does not check its input, so SliderDrawable has to be asked first.
 */
#include "playback/slider_drawing.h"

#include <QPainter>
#include <QPolygon>

#include "library/cell_widget.h"
#include "playback/slider_mapping.h"

namespace playback {

bool SliderDrawable(const SliderPicture& picture) {
    return picture.trimStart >= 0 && picture.trimStart <= picture.trimEnd && picture.playPosition >= 0 &&
           picture.frameCount > 0;
}

QImage ComposeSlider(const SliderPicture& picture, const QColor& face) {
    const int w = picture.sliderWidth;
    QImage image(w + 2 * kSliderInset, kSliderHeight, QImage::Format_RGB32);
    image.fill(face);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Upper track and the playhead: a diamond 18 x 18 centred on the track.
    p.fillRect(QRect(kSliderInset, 10, w + 1, 5), kSliderTrackColour);
    // The inset is 10, so at position 0 the diamond's left tip falls on x = 1, still inside the
    // image.
    const int h = kSliderInset + PlayheadPixel(picture.playPosition, picture.frameCount, w);
    p.setPen(QPen(kSliderOutlineColour, 1));
    p.setBrush(kSliderPlayheadColour);
    p.drawPolygon(QPolygon({QPoint(h - 9, 12), QPoint(h, 3), QPoint(h + 9, 12), QPoint(h, 21)}),
                  Qt::WindingFill);

    // Lower track with the marked range over it.
    p.fillRect(QRect(kSliderInset, 37, w + 1, 3), kSliderTrackColour);
    // The + 1 takes in the end marker's own pixel: markers at 20 and 50 fill 31 pixels, x = 30 to
    // 60.
    p.fillRect(QRect(picture.trimStart + kSliderInset, 37, picture.trimEnd - picture.trimStart + 1, 3),
               kSliderMarkColour);

    // The markers: triangles whose vertical edge stands on the marker's pixel, pointing into the range.
    p.setPen(QPen(kSliderMarkColour, 1));
    p.setBrush(kSliderMarkColour);
    const int s = picture.trimStart + kSliderInset;
    p.drawPolygon(QPolygon({QPoint(s, 27), QPoint(s + 11, 38), QPoint(s, 49)}));
    const int e = picture.trimEnd + kSliderInset;
    p.drawPolygon(QPolygon({QPoint(e - 11, 38), QPoint(e, 27), QPoint(e, 49)}));
    return image;
}

void PresentSlider(library::CellWidget& strip, const QImage& composition) {
    QImage& canvas = strip.canvas();
    QPainter p(&canvas);
    // Source mode replaces the canvas pixels instead of blending with the previous drawing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, composition);
    // Ended by hand, since the painter would otherwise still be active on the canvas during
    // present().
    p.end();
    strip.present();
}

}  // namespace playback
