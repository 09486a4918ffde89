#pragma once

#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

namespace playback {

// The step and jump keys of Playback mode. Each one first toggles the player, then pauses it on the
// frame computed here from the position it finds: Left/Right one frame, Down/Up a tenth of the clip.
enum class ArrowKey { Left, Right, Up, Down };

// The frame an arrow key pauses on. Going below frame 0 lands on frame 1; going past the frame count
// lands five frames before the end.
int ArrowSeekFrame(ArrowKey key, int playPosition, int frameCount);

// The frame a playing player pauses on when toggled: its position, or frame 0 when that is within the
// last frame of the clip (position > frameCount - 2).
int PauseFrame(int playPosition, int frameCount);

// The play symbol of a paused or stopped player: a grey (200, 200, 200) right-pointing triangle with its
// left edge at x = 30 and its tip at (70, pictureHeight - 50), as one-pixel rows (widths 2 ... 40 ... 2)
// in picture pixels.
std::vector<cv::Rect> PlaySymbolRows(int pictureHeight);

}  // namespace playback
