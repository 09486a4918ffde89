#pragma once

#include <QImage>

#include <opencv2/core/mat.hpp>

namespace library {

// Scales the decoded picture to exactly w x h (area averaging keeps a reduced still smooth) into a 32-bit
// picture, the cells' own format, so painting it is a plain copy. A BGRX still is scaled straight into that
// picture; other pixels are scaled, then given their fourth byte. A picture decoded at a finer reduction than
// the cell asks for (`shrink` > 1, shared with a larger cell) is first averaged down by that factor, to the
// very size the coarser decode would have produced. A null picture for an empty size or no pixels.
QImage Scaled(const cv::Mat& pixels, int w, int h, int shrink = 1);

}  // namespace library
