/*
 * Plain arithmetic for the player's keys and play symbol, working only on the positions and sizes
 * passed in.
 */
#include "playback/player_keys.h"

namespace playback {

int ArrowSeekFrame(ArrowKey key, int playPosition, int frameCount) {
    int frame = playPosition;
    switch (key) {
        case ArrowKey::Left:
            frame = playPosition - 1;
            break;
        case ArrowKey::Right:
            frame = playPosition + 1;
            break;
        case ArrowKey::Up:
            // Integer division: 95 frames give jumps of 9, and under 10 frames the jump is 0.
            frame = playPosition + frameCount / 10;
            break;
        case ArrowKey::Down:
            frame = playPosition - frameCount / 10;
            break;
    }
    if (frame < 0) return 1;
    if (frame > frameCount) return frameCount - 5;
    return frame;
}

int PauseFrame(int playPosition, int frameCount) {
    // With 100 frames, 98 is kept and 99 gives 0.
    return playPosition <= frameCount - 2 ? playPosition : 0;
}

std::vector<cv::Rect> PlaySymbolRows(int pictureHeight) {
    const int y0 = pictureHeight - 50;
    std::vector<cv::Rect> rows;
    rows.reserve(40);
    // Row i = 0 would have no width, so 19 rows lie above y0 and 20 from it down.
    for (int i = 0; i < 20; ++i)
        if (i > 0) rows.emplace_back(30, y0 - 20 + i, 2 * i, 1);
    for (int k = 0; k < 20; ++k) rows.emplace_back(30, y0 + k, 40 - 2 * k, 1);
    return rows;
}

}  // namespace playback
