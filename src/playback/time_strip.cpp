/*
 * Redraws the whole strip on its canvas for every update and then presents it, so nothing of the
 * previous text or dot remains. Playback goes through DrawTimeStripText; Live paints its own text
 * and dot first, so both appear in one present().
 */
#include "playback/time_strip.h"

#include <QPainter>

#include "library/cell_widget.h"
#include "platform/digit_strip.h"
#include "playback/time_strip_text.h"

namespace playback {

namespace {

void PaintText(library::CellWidget& strip, QPainter& p, std::string_view text) {
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()),
               strip.palette().color(QPalette::Button));
    platform::DrawGlyphs(p, QPoint(0, 0), text, platform::GlyphSize::Medium, platform::GlyphBlend::Copy);
}

}  // namespace

void DrawTimeStripText(library::CellWidget& strip, std::string_view text) {
    QPainter p(&strip.canvas());
    PaintText(strip, p, text);
    p.end();
    strip.present();
}

void DrawPlaybackTimeStrip(library::CellWidget& strip, int playPosition, int frameCount, int frameRate) {
    DrawTimeStripText(strip, PlaybackTimeText(playPosition, frameCount, frameRate));
}

void DrawLiveTimeStrip(library::CellWidget& strip, std::int64_t recordingMillis, int pictureWidth) {
    QPainter p(&strip.canvas());
    PaintText(strip, p, LiveTimeText(recordingMillis));
    // The dot blinks once a second so the examiner sees at a glance that the recording runs.
    const int m = LiveDotCentreX(pictureWidth);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(LiveDotLit(recordingMillis) ? kRecordingDotLit : kRecordingDotDim);
    // The box starts 7 pixels left of the centre: a picture 640 wide gives m = 307, and the dot
    // covers x = 300 to 313.
    p.drawEllipse(QRect(m - 7, 5, 14, 14));
    p.end();
    strip.present();
}

}  // namespace playback
