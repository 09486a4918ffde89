#pragma once

class QImage;

namespace library {

// The mark of a capture the clinic's archive holds: a small green disc with a white tick in the bottom-right
// corner of its thumbnail, clear of the play mark in the middle.
void DrawArchivedMark(QImage& img);

}  // namespace library
