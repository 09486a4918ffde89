#pragma once

#include <opencv2/core.hpp>

#include "storage/capture_names.h"

namespace capture {

// Burns the date (top right), the time (bottom right) and the patient ID (top left) into a BGR frame,
// each as black text on an opaque white box, so every picture shown, saved or recorded carries them.
// Used live and again when a clip or a still is re-stamped with another ID.
void CaptureStamp(cv::Mat& frame, const storage::CaptureTime& time, int id);

// The ID box of the stamp alone, "ID:%08d" on white at the top left. A re-stamped copy paints it over the
// old one and keeps the date and time burnt in when the frame was taken.
void CaptureIdStamp(cv::Mat& frame, int id);

// The same stamps drawn into `part`, a BGR piece of a frame of `frameSize` whose top left pixel lies at
// `origin` in the frame: the piece gets exactly the pixels the whole frame would get there. A stamp on a
// yuv420p frame (YuvStamp) converts only such pieces.
void CaptureStampPart(cv::Mat& part, cv::Point origin, cv::Size frameSize, const storage::CaptureTime& time,
                      int id);
void CaptureIdStampPart(cv::Mat& part, cv::Point origin, int id);

}  // namespace capture
