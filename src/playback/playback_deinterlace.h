#pragma once

#include <opencv2/core.hpp>

namespace playback {

// Interlaced camera sources leave comb teeth on moving edges. Played-back frames (and the stills taken
// from them) are smoothed by replacing every odd row with the byte-wise mean of the even rows above and
// below, (a + b) >> 1 per channel. The ID box (top left, 142 columns), the date and time boxes (top right,
// 147 columns, and bottom right, 100 columns) that the capture stamp burnt in keep their sharp text:
//   rows 21, 23, ... below the top 20 rows and above the bottom 20: all columns;
//   rows 1 ... 17 (odd):                columns 142 ... W - 148 only;
//   odd rows from H - 19 to H - 3:       columns 0 ... W - 101 only.
// Row 19 and the last row keep their values. Works in place on 8-bit, 3-channel frames; any other frame
// is left as it is and false is returned.
bool PlaybackDeinterlace(cv::Mat& frame);

}  // namespace playback
