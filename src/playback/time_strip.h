// The time strip above the picture, drawn from the medium glyphs of the digit strip:
// position and length of the clip in Playback, the elapsed recording time with a blinking dot in Live.
#pragma once

#include <cstdint>
#include <string_view>

#include <QColor>

namespace library {
class CellWidget;
}

namespace playback {

inline const QColor kRecordingDotLit(255, 0, 0);
inline const QColor kRecordingDotDim(240, 240, 240);

// Character i of the text is the medium glyph cell copied to (18 i, 0) of the strip; the rest of the strip
// is the face colour.
void DrawTimeStripText(library::CellWidget& strip, std::string_view text);

// Playback: "mm:ss/mm:ss" of the position and the length; frameRate is the frame-rate setting as it
// stands (a value that is not positive reads as 30, storage::CaptureFps).
void DrawPlaybackTimeStrip(library::CellWidget& strip, int playPosition, int frameCount, int frameRate);

// Live: "mm:ss" of the recording time and the recording dot centred at x = pictureWidth / 2 - 13.
void DrawLiveTimeStrip(library::CellWidget& strip, std::int64_t recordingMillis, int pictureWidth);

}  // namespace playback
